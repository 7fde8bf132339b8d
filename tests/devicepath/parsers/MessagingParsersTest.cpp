// The storage, bus, terminal-vendor and MAC messaging keywords, through the keyword table.
#include "tests/devicepath/parsers/KeywordParse.h"

namespace {

#define Z8 "00 00 00 00 00 00 00 00"
#define GUID_TEXT u"12345678-9ABC-DEF0-1122-334455667788"
#define GUID_BYTES "78 56 34 12 BC 9A F0 DE 11 22 33 44 55 66 77 88"
#define SAS_GUID "B4 DD 87 D4 8B 00 D9 11 AF DC 00 10 83 FF CA 4D"
#define FLOW_GUID "9D 9A 49 37 2F 54 89 4C A0 26 35 DA 14 20 94 E4"

const KeywordCase MessagingCases[] = {
    {u"Msg", u"5,0102", "03 05 06 00 01 02"},
    // Ata: channel, drive, logical unit.
    {u"Ata", u"Secondary,Slave,3", "03 01 08 00 01 01 03 00"},
    {u"Ata", u"Primary,Master,0x1234", "03 01 08 00 00 00 34 12"},
    {u"Ata", u"1,0,0", "03 01 08 00 01 00 00 00"},
    {u"Ata", u"secondary,slave,1", "03 01 08 00 00 00 01 00"},
    {u"Ata", u"Secondary ,2,0x10001", "03 01 08 00 00 02 01 00"},
    {u"Ata", u"", "03 01 08 00 00 00 00 00"},
    {u"Scsi", u"1,2", "03 02 08 00 01 00 02 00"},
    {u"Scsi", u"0x10000,0x1FFFF", "03 02 08 00 00 00 FF FF"},
    // Fibre little-endian, FibreEx most significant byte first.
    {u"Fibre", u"0x102,0", "03 03 18 00 00 00 00 00 02 01 00 00 00 00 00 00" Z8},
    {u"FibreEx", u"0x102,0", "03 15 18 00 00 00 00 00 00 00 00 00 00 00 01 02" Z8},
    {u"FibreEx", u"0x1122334455667788,153", "03 15 18 00 00 00 00 00 11 22 33 44 55 66 77 88 00 00 00 00 00 00 00 99"},
    {u"Fibre", u"18446744073709551616,1", "03 03 18 00 00 00 00 00 FF FF FF FF FF FF FF FF 01 00 00 00 00 00 00 00"},
    // I1394: always hex.
    {u"I1394", u"10", "03 04 10 00 00 00 00 00 10 00 00 00 00 00 00 00"},
    {u"I1394", u"0xABCDEF", "03 04 10 00 00 00 00 00 EF CD AB 00 00 00 00 00"},
    {u"USB", u"1,2", "03 05 06 00 01 02"},
    {u"USB", u"", "03 05 06 00 00 00"},
    {u"I2O", u"0x12345678", "03 06 08 00 78 56 34 12"},
    // Infiniband: flags, port GID, service, target port, device.
    {u"Infiniband", u"1," GUID_TEXT u",0x10,0x20,0x30",
     "03 09 30 00 01 00 00 00" GUID_BYTES "10 00 00 00 00 00 00 00 20 00 00 00 00 00 00 00 30 00 00 00 00 00 00 00"},
    {u"Infiniband", u"1,0,2,3,4",
     "03 09 30 00 01 00 00 00" Z8 Z8 "02 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00 04 00 00 00 00 00 00 00"},
    {u"VenMsg", GUID_TEXT u",0102", "03 0A 16 00" GUID_BYTES "01 02"},
    // Fixed-GUID vendor nodes ignore their text.
    {u"VenPcAnsi", u"", "03 0A 14 00 53 47 C1 E0 BE F9 D2 11 9A 0C 00 90 27 3F C1 4D"},
    {u"VenPcAnsi", u"anything,at,all", "03 0A 14 00 53 47 C1 E0 BE F9 D2 11 9A 0C 00 90 27 3F C1 4D"},
    {u"VenVt100", u"", "03 0A 14 00 65 60 A6 DF 19 B4 D3 11 9A 2D 00 90 27 3F C1 4D"},
    {u"VenVt100Plus", u"", "03 0A 14 00 0B C7 AE 7B E0 57 76 4C 8E 87 2F 9E 28 08 83 43"},
    {u"VenUtf8", u"", "03 0A 14 00 D6 A0 15 AD EC 8B CF 4A A0 73 D0 1D E7 7E 2D 88"},
    {u"DebugPort", u"1", "03 0A 14 00 D2 E8 A4 EB 58 38 EC 41 A2 81 26 47 BA 96 60 D0"},
    // UartFlowCtrl: two words, nothing else.
    {u"UartFlowCtrl", u"XonXoff", "03 0A 18 00" FLOW_GUID "02 00 00 00"},
    {u"UartFlowCtrl", u"Hardware", "03 0A 18 00" FLOW_GUID "01 00 00 00"},
    {u"UartFlowCtrl", u"None", "03 0A 18 00" FLOW_GUID "00 00 00 00"},
    {u"UartFlowCtrl", u"", "03 0A 18 00" FLOW_GUID "00 00 00 00"},
    {u"UartFlowCtrl", u"hardware", "03 0A 18 00" FLOW_GUID "00 00 00 00"},
    {u"UartFlowCtrl", u"2", "03 0A 18 00" FLOW_GUID "00 00 00 00"},
    // SAS: GUID, reserved, address, LUN, topology, relative target port.
    {u"SAS", u"1,0,0,SATA,External,Direct,3,0",
     "03 0A 2C 00" SAS_GUID "00 00 00 00 01 00 00 00 00 00 00 00" Z8 "32 02 00 00"},
    {u"SAS", u"0x123,5,7,SAS,Internal,Expanded,0,9",
     "03 0A 2C 00" SAS_GUID "09 00 00 00 23 01 00 00 00 00 00 00 05 00 00 00 00 00 00 00 41 00 07 00"},
    {u"SAS", u"1,0,0,NoTopology,External,Direct,3,0",
     "03 0A 2C 00" SAS_GUID "00 00 00 00 01 00 00 00 00 00 00 00" Z8 "00 00 00 00"},
    {u"SAS", u"1,0,0,5,External,Direct,3,0",
     "03 0A 2C 00" SAS_GUID "00 00 00 00 01 00 00 00 00 00 00 00" Z8 "05 00 00 00"},
    {u"SAS", u"1,0,0,0x12345,External,Direct,3,0",
     "03 0A 2C 00" SAS_GUID "00 00 00 00 01 00 00 00 00 00 00 00" Z8 "45 23 00 00"},
    {u"SAS", u"1,0,0,sata,External,Direct,3,0",
     "03 0A 2C 00" SAS_GUID "00 00 00 00 01 00 00 00 00 00 00 00" Z8 "00 00 00 00"},
    // Numeric location and connection keep their low bits; bay 0x100 gives bay - 1 = 0xFF.
    {u"SAS", u"1,0,0,SAS,3,7,0x100,0", "03 0A 2C 00" SAS_GUID "00 00 00 00 01 00 00 00 00 00 00 00" Z8 "E2 FF 00 00"},
    // A drive bay with 0 in its low 16 bits counts as none.
    {u"SAS", u"1,0,0,SATA,0,0,0x10000,0",
     "03 0A 2C 00" SAS_GUID "00 00 00 00 01 00 00 00 00 00 00 00" Z8 "11 00 00 00"},
    {u"SAS", u"", "03 0A 2C 00" SAS_GUID "00 00 00 00" Z8 Z8 "00 00 00 00"},
    // SasEx: address and LUN most significant byte first, topology, relative target port.
    {u"SasEx", u"0x123,0,0,NoTopology", "03 16 18 00 00 00 00 00 00 00 01 23" Z8 "00 00 00 00"},
    {u"SasEx", u"0x123,0x45,0x6789,SATA,External,Expanded,1,99",
     "03 16 18 00 00 00 00 00 00 00 01 23 00 00 00 00 00 00 00 45 72 00 89 67"},
    {u"SasEx", u"", "03 16 18 00" Z8 Z8 "00 00 00 00"},
    // NVMe: namespace, EUI-64 stored first byte last.
    {u"NVMe", u"1,01-02-03-04-05-06-07-08", "03 17 10 00 01 00 00 00 08 07 06 05 04 03 02 01"},
    {u"NVMe", u"1,01-02", "03 17 10 00 01 00 00 00 00 00 00 00 00 00 02 01"},
    {u"NVMe", u"1,1-2-3-4-5-6-7-8-9", "03 17 10 00 01 00 00 00 08 07 06 05 04 03 02 01"},
    {u"NVMe", u"2,123-x-ab-", "03 17 10 00 02 00 00 00 00 00 00 00 00 AB 00 23"},
    {u"NVMe", u"3,0xff-1g--FFFFFFFFFFFFFFFFF", "03 17 10 00 03 00 00 00 00 00 00 00 FF 00 01 FF"},
    {u"NVMe", u"", "03 17 10 00 00 00 00 00" Z8},
    {u"UFS", u"1,2", "03 19 06 00 01 02"},
    {u"SD", u"3", "03 1A 05 00 03"},
    {u"eMMC", u"0x104", "03 1D 05 00 04"},
    // MAC: 6 address bytes for types 0 and 1, otherwise 32; too few digits leave 0.
    {u"MAC", u"aabbccddeeff,1", "03 0B 25 00 AA BB CC DD EE FF 00 00" Z8 Z8 Z8 "01"},
    {u"MAC", u"aabbccddeeff,6", "03 0B 25 00" Z8 Z8 Z8 Z8 "06"},
    {u"MAC", u"aabbccddeeff11,0", "03 0B 25 00 AA BB CC DD EE FF 00 00" Z8 Z8 Z8 "00"},
    {u"MAC", u"aabbccddeeff,0x101", "03 0B 25 00 AA BB CC DD EE FF 00 00" Z8 Z8 Z8 "01"},
    {u"MAC", u"aabbcc,0", "03 0B 25 00" Z8 Z8 Z8 Z8 "00"},
    {u"MAC", u"aabbccddeeGG,0", "03 0B 25 00" Z8 Z8 Z8 Z8 "00"},
    {u"MAC", u"", "03 0B 25 00" Z8 Z8 Z8 Z8 "00"},
    {u"MAC", u"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f,2",
     "03 0B 25 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 02"},
};

class MessagingParsersTest : public PoolTest {};

TEST_F(MessagingParsersTest, KeywordCases) { CheckKeywordCases(MessagingCases); }

// The EUI-64's "-" characters are cut to NULs in the caller's text, as commas are.
TEST_F(MessagingParsersTest, NvmeCutsItsTextInPlace) {
  std::u16string After;
  ParseKeyword(u"NVMe", u"1,01-02", &After);
  EXPECT_EQ(After, std::u16string(u"1\0"
                                  u"01\0"
                                  u"02",
                                  7));
}

// Short addresses at the very end of the text: the reader stops at its NUL.
TEST_F(MessagingParsersTest, MacAddressShortOfItsDigits) {
  EXPECT_EQ(ParseKeyword(u"MAC", u"aabbccddee"), ParseKeyword(u"MAC", u""));
  EXPECT_EQ(ParseKeyword(u"MAC", Repeat(u"ab", 31) + u",2"), ExpectedHex("03 0B 25 00" Z8 Z8 Z8 Z8 "02"));
}

}  // namespace
