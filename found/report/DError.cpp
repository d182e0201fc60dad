// DError and DException.
#include "found/report/DError.h"

#include "found/report/Report.h"

DError::DError(const DError& other) : sErrMsg(other.sErrMsg) {}

DError& DError::operator=(const DError& other) {
  if (this != &other) sErrMsg = other.sErrMsg;
  return *this;
}

DError::~DError() {
  // An error nobody collected is not lost.
  if (!sErrMsg.IsEmpty()) Report::UserWarningNoFormat(sErrMsg.GetStr());
}

void DError::SetErrorMsgV(const char* format, va_list args) {
  DString text;
  if (format) text.FormatV(format, args);
  if (!sErrMsg.IsEmpty()) sErrMsg += '\n';
  if (!text.IsEmpty()) sErrMsg += text;
}

void DError::SetErrorMsg(const char* format, ...) {
  va_list args;
  va_start(args, format);
  SetErrorMsgV(format, args);
  va_end(args);
}

DString DError::GetErrorMsg(bool clear) const {
  DString msg(sErrMsg);
  if (clear) sErrMsg = "";
  return msg;
}

void DError::GetError(const DError& other) const { GetError(&other); }

void DError::GetError(const DError* other) const {
  if (!other || other == this) return;
  sErrMsg = other->GetErrorMsg(true);
}

void DError::ClearError() { sErrMsg = ""; }

void DException::ThrowException(const DString& description) { throw new DException(description); }

void DException::ThrowException(DException* exception) { throw exception; }
