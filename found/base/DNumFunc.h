// Number and text functions: parsing and formatting numbers, display formats of
// times and durations, rounding, name counters and the natural text order.
#pragma once

#include "found/base/DString.h"

#include <cstdint>

// Parsing
int StrToInt(const char* text, int dflt);
unsigned long StrToULong(const char* text, int dflt);
int64_t StrToLongLong(const char* text, int64_t dflt);
double StrToDbl(const char* text);
double StrToDbl(const char* text, const char* sep);
bool ParseStr(const char* text, double& value);
bool IsNumber(const char* text);
bool IsInteger(const char* text);
bool IsInteger(double x);

// Numbers into text
DString IntToStr(int value);
DString LongLongToStr(int64_t value);
DString ULongToStr(unsigned long value, const char* format);
DString DoubleToStr(double x);
DString DoubleToStr(double x, const char* sep);
DString FormatDouble(double x, int decimals);
DString FormatDoubleStat(double x);
DString FormatDoublePropGUI(double x);
DString FrmtDblPropGUISmll(double x);
DString FormatGroupThousands(const DString& number);
// The text that the Windows run time's _gcvt gives for digits significant digits:
// trailing zeros dropped, the decimal point always kept ("1.", "0.5", "1.e+020").
DString GcvtStr(double x, int digits);

// Times and durations
DString FormatTimeInLcl(int64_t seconds, const char* format, bool withSeconds);
DString FormatSysTimeInLcl(int64_t time100ns);
DString FormatTimeSpan(double seconds);

// Rounding and angles
int DivideRoundUp(int a, int b);
int RoundUpNextMultiple(int a, int b);
double Round(double x, int decimals);
double RoundTo(double x, int digits, int mode);
double GetPi();
double DegToRad(double x);
double RadToDeg(double x);

// Names and versions
void IncrmntName(DString& name);
void IncrementName(DString& name);
DString GetMajVrsnNum(const DString& version);

// Natural order: file2 before file10.
int CmpStrLogical(const DString& a, const DString& b, bool flag);
