// Attribute keys of the raster driver entry points and the values that mean "not available".
// Header only: drivers include it without linking the raster interface.
#pragma once

// Not-available answers of PXL_DRIVER_GetAttrInt and PXL_DRIVER_GetAttrDouble.
inline constexpr int PXL_INT_NA = 2147483647;
inline constexpr double PXL_DBL_NA = 1e300;

// Driver level
inline constexpr char PXL_Drvr_Info[] = "PXL_Drvr_Info";
inline constexpr char PXL_Drvr_Id[] = "PXL_Drvr_Id";
inline constexpr char PXL_ThreadSafe[] = "PXL_ThreadSafe";

// File level
inline constexpr char PXL_File_CS_Name[] = "PXL_File_CS_Name";
inline constexpr char PXL_File_CS_Unit[] = "PXL_File_CS_Unit";
inline constexpr char PXL_File_Prj_Str[] = "PXL_File_Prj_Str";
inline constexpr char PXL_File_Options[] = "PXL_File_Options";
inline constexpr char PXL_File_DirPath[] = "PXL_File_DirPath";
inline constexpr char PXL_File_FileName[] = "PXL_File_FileName";
inline constexpr char PXL_File_Ready[] = "PXL_File_Ready";
inline constexpr char PXL_Meta_Drvr_Id[] = "PXL_Meta_Drvr_Id";
inline constexpr char PXL_IPS_Cache_Path[] = "PXL_IPS_Cache_Path";
inline constexpr char PXL_Drvr_Sppt_Intrnl_RslPrmd[] = "PXL_Drvr_Sppt_Intrnl_RslPrmd";
inline constexpr char PXL_Has_Overview[] = "PXL_Has_Overview";
inline constexpr char PXL_Can_Build_Overview[] = "PXL_Can_Build_Overview";

// Channel level
inline constexpr char PXL_Chnl_Description[] = "PXL_Chnl_Description";
inline constexpr char PXL_Chnl_Attribute[] = "PXL_Chnl_Attribute";
inline constexpr char PXL_Chnl_GC_LowerLeftX[] = "PXL_Chnl_GC_LowerLeftX";
inline constexpr char PXL_Chnl_GC_LowerLeftY[] = "PXL_Chnl_GC_LowerLeftY";
inline constexpr char PXL_Chnl_GC_Resolution[] = "PXL_Chnl_GC_Resolution";
inline constexpr char PXL_Chnl_GC_SliceCount[] = "PXL_Chnl_GC_SliceCount";
inline constexpr char PXL_Chnl_GC_SliceResolution[] = "PXL_Chnl_GC_SliceResolution";
inline constexpr char PXL_Chnl_GC_LeftSlice[] = "PXL_Chnl_GC_LeftSlice";
inline constexpr char PXL_Chnl_GC_FrameCount[] = "PXL_Chnl_GC_FrameCount";
inline constexpr char PXL_Chnl_GC_FrameResolution[] = "PXL_Chnl_GC_FrameResolution";
inline constexpr char PXL_Chnl_GC_LeftFrame[] = "PXL_Chnl_GC_LeftFrame";
inline constexpr char PXL_Chnl_Magnification[] = "PXL_Chnl_Magnification";
inline constexpr char PXL_Chnl_Min[] = "PXL_Chnl_Min";
inline constexpr char PXL_Chnl_Max[] = "PXL_Chnl_Max";
inline constexpr char PXL_Chnl_Mean[] = "PXL_Chnl_Mean";
inline constexpr char PXL_Chnl_StdDev[] = "PXL_Chnl_StdDev";
inline constexpr char PXL_Chnl_BitDepth[] = "PXL_Chnl_BitDepth";

// Coordinate-system unit codes (PXL_File_CS_Unit).
enum PXLCSUnit : int { PXL_CSU_NONE = 0, PXL_CSU_PIXEL = 1, PXL_CSU_METRE = 2, PXL_CSU_GEOGRAPHIC = 3 };
