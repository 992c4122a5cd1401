#pragma once
// Numbers of the workbook records the library writes and reads.

#include <QtGlobal>

namespace XLSRecordNumbers {

enum : quint16 {
    rnFORMULA = 0x0006, rnEOF = 0x000A, rnPROTECT = 0x0012, rnPASSWORD = 0x0013,
    rnHEADER = 0x0014, rnFOOTER = 0x0015, rnEXTERNSHEET = 0x0017, rnNAME = 0x0018,
    rnWINDOWPROTECT = 0x0019, rnVERTICALPAGEBREAKS = 0x001A, rnHORIZONTALPAGEBREAKS = 0x001B,
    rnDATEMODE = 0x0022, rnEXTERNNAME = 0x0023, rnLEFTMARGIN = 0x0026, rnRIGHTMARGIN = 0x0027,
    rnTOPMARGIN = 0x0028, rnBOTTOMMARGIN = 0x0029, rnPRINTHEADERS = 0x002A,
    rnPRINTGRIDLINES = 0x002B, rnFILEPASS = 0x002F, rnFONT = 0x0031, rnCONTINUE = 0x003C,
    rnWINDOW1 = 0x003D, rnPANE = 0x0041, rnXCT = 0x0059, rnCRN = 0x005A, rnOBJPROTECT = 0x0063, rnCOLINFO = 0x007D,
    rnGUTS = 0x0080, rnWSBOOL = 0x0081, rnHCENTER = 0x0083, rnVCENTER = 0x0084,
    rnBOUNDSHEET = 0x0085, rnCOUNTRY = 0x008C, rnHIDEOBJ = 0x008D, rnPALETTE = 0x0092,
    rnSCL = 0x00A0, rnSETUP = 0x00A1, rnMMS = 0x00C1, rnSCENPROTECT = 0x00DD, rnXF = 0x00E0,
    rnINTERFACEHDR = 0x00E1, rnINTERFACEEND = 0x00E2, rnMERGEDCELLS = 0x00E5,
    rnMSODRAWINGGROUP = 0x00EB, rnSST = 0x00FC, rnLABELSST = 0x00FD, rnEXTSST = 0x00FF,
    rnTABID = 0x013D, rnDSF = 0x0161, rnSUPBOOK = 0x01AE, rnDVAL = 0x01B2, rnHLINK = 0x01B8,
    rnDV = 0x01BE, rnRECALCID = 0x01C1, rn01C0 = 0x01C0, rnDIMENSIONS = 0x0200,
    rnBLANK = 0x0201, rnNUMBER = 0x0203, rnBOOLERR = 0x0205, rnROW = 0x0208, rnSTRING = 0x0207,
    rnINDEX = 0x020B, rnDEFAULTROWHEIGHT = 0x0225, rnWINDOW2 = 0x023E, rnSTYLE = 0x0293,
    rnBOF = 0x0809, rnFEATHEADR = 0x0867, rnFORMAT = 0x041E, rnHLINKTOOLTIP = 0x0800,
    rnNOTE = 0x001C, rnOBJ = 0x005D, rnMSODRAWING = 0x00EC, rnTXO = 0x01B6,
    // The formula of an array formula's area, after its first cell.
    rnARRAY = 0x0221,
    // A sheet's autofilter, kept as read.
    rnFILTERMODE = 0x009B, rnAUTOFILTERINFO = 0x009D, rnAUTOFILTER = 0x009E,
    // Read only.
    rnRK = 0x027E, rnMULRK = 0x00BD, rnLABEL = 0x0204, rnMULBLANK = 0x00BE, rnSHRFMLA = 0x04BC,
    rnRSTRING = 0x00D6,
    // Told of, not kept: a sheet's conditional formats.
    rnCONDFMT = 0x01B0,
};

}  // namespace XLSRecordNumbers
