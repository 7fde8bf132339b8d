// The GUID, time and status conversions and the status-name table.
#include <cstring>

#include "tests/print/FormatCheck.h"

namespace {

// Checks the %g, %t and %r conversions by running tables of a format, its argument slots and the
// expected UTF-16 text through EXPECT_FORMAT_CASE. Arguments travel as 64-bit slots, so the GUIDs
// and times they point to are constants of this namespace that stay alive while the tests run.
// Error sets bit 63, which makes a code an error status rather than a warning. A last test takes
// each named status through %r and also compares its name with StatusNameTable.
constexpr uint64_t Error(uint64_t Code) { return (uint64_t)1 << 63 | Code; }

// Stored as bytes, as inside a node: B3 8F E8 7C D7 4B 79 46 87 A8 A8 D8 DE E5 0D 2B.
const uint8_t SampleGuid[16] = {0xB3, 0x8F, 0xE8, 0x7C, 0xD7, 0x4B, 0x79, 0x46,
                                0x87, 0xA8, 0xA8, 0xD8, 0xDE, 0xE5, 0x0D, 0x2B};
const EFI_GUID ZeroGuid = {};
const EFI_GUID OnesGuid = {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// The GUID one byte into a buffer, as printers hand over node fields.
struct OddPlacedGuid {
  uint8_t Bytes[17];
  OddPlacedGuid() { std::memcpy(Bytes + 1, SampleGuid, 16); }
};
const OddPlacedGuid Odd;

EFI_TIME Time(uint16_t Year, uint8_t Month, uint8_t Day, uint8_t Hour, uint8_t Minute) {
  EFI_TIME T = {};
  T.Year = Year;
  T.Month = Month;
  T.Day = Day;
  T.Hour = Hour;
  T.Minute = Minute;
  // The text shows none of seconds, nanoseconds, time zone or daylight, so non-zero values here
  // make any leak of them fail the comparison.
  T.Second = 59;
  T.Nanosecond = 999999999;
  T.TimeZone = -60;
  T.Daylight = 1;
  return T;
}
const EFI_TIME March = Time(2024, 3, 7, 9, 5);
const EFI_TIME Late = Time(65535, 12, 31, 23, 59);
const EFI_TIME Zero = Time(0, 0, 0, 0, 0);
// Fields out of range are printed as they stand: month 255, day 100, hour 24 and minute 60 give
// 255/100/1999  24:60.
const EFI_TIME Wide = Time(1999, 255, 100, 24, 60);

// The first three GUID fields are stored low byte first, so B3 8F E8 7C prints as 7CE88FB3, while
// the last eight bytes keep their order. Width 40 pads the 36 characters with four spaces, and
// %012g pads the 11-character null marker with a space, not a zero.
const FormatCase GuidCases[] = {
    {"%g", {Slot(SampleGuid)}, u"7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B"},
    {"%g", {Slot(Odd.Bytes + 1)}, u"7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B"},
    {"%g", {Slot(&ZeroGuid)}, u"00000000-0000-0000-0000-000000000000"},
    {"%g", {Slot(&OnesGuid)}, u"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"},
    {"%g", {0}, u"<null guid>"},
    {"%40g", {Slot(SampleGuid)}, u"    7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B"},
    {"%-40g|", {Slot(SampleGuid)}, u"7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B    |"},
    {"%.8g", {Slot(SampleGuid)}, u"7CE88FB3"},
    {"%.3g", {0}, u"<nu"},
    {"%012g", {0}, u" <null guid>"},
    {"VenHw(%g)", {Slot(&ZeroGuid)}, u"VenHw(00000000-0000-0000-0000-000000000000)"},
};

TEST(PrintGuid, UpperCaseWithoutBracesAndNullMarker) {
  for (const FormatCase& Case : GuidCases) {
    EXPECT_FORMAT_CASE(Case);
  }
}

const FormatCase TimeCases[] = {
    {"%t", {Slot(&March)}, u"03/07/2024  09:05"},
    {"%t", {Slot(&Late)}, u"12/31/65535  23:59"},
    {"%t", {Slot(&Zero)}, u"00/00/0000  00:00"},
    {"%t", {Slot(&Wide)}, u"255/100/1999  24:60"},
    {"%t", {0}, u"<null time>"},
    {"%20t|", {Slot(&March)}, u"   03/07/2024  09:05|"},
    {"%.5t", {Slot(&March)}, u"03/07"},
};

TEST(PrintTime, MonthDayYearHourMinute) {
  for (const FormatCase& Case : TimeCases) {
    EXPECT_FORMAT_CASE(Case);
  }
}

// A status is looked up by its whole 64-bit value, and one without a name prints its low 32 bits
// as eight hexadecimal digits. So 2^32 + 5 prints 00000005, not the name of warning 5, and
// Error(34) prints 00000022.
const FormatCase StatusCases[] = {
    {"%r", {0}, u"Success"},
    {"%r", {Error(2)}, u"Invalid Parameter"},
    {"%r", {Error(14)}, u"Not Found"},
    {"%r", {Error(33)}, u"Compromised Data"},
    {"%r", {5}, u"Warning Stale Data"},
    {"%r", {1}, u"Warning Unknown Glyph"},
    {"%r", {6}, u"00000006"},
    {"%r", {Error(0)}, u"00000000"},
    {"%r", {Error(34)}, u"00000022"},
    {"%r", {((uint64_t)1 << 32) + 5}, u"00000005"},
    {"%r", {Error((uint64_t)1 << 32 | 2)}, u"00000002"},
    {"%r", {~(uint64_t)0}, u"FFFFFFFF"},
    {"%r", {0x7FFFFFFFFFFFFFFF}, u"FFFFFFFF"},
    {"%10r|", {0}, u"   Success|"},
    {"%-10r|", {Error(21)}, u"Aborted   |"},
    {"%.3r", {Error(12)}, u"No "},
    {"%r %r", {Error(5), 4}, u"Buffer Too Small Warning Buffer Too Small"},
};

TEST(PrintStatus, NamesAndHexadecimalFallback) {
  for (const FormatCase& Case : StatusCases) {
    EXPECT_FORMAT_CASE(Case);
  }
}

// Every status that has a name, by its code: success, the warnings 1 to 5 and the
// errors 1 to 33, with the names' own capitals.
struct NamedStatus {
  uint64_t Status;
  const char* Name;
};

const NamedStatus NamedStatuses[] = {
    {0, "Success"},
    {1, "Warning Unknown Glyph"},
    {2, "Warning Delete Failure"},
    {3, "Warning Write Failure"},
    {4, "Warning Buffer Too Small"},
    {5, "Warning Stale Data"},
    {Error(1), "Load Error"},
    {Error(2), "Invalid Parameter"},
    {Error(3), "Unsupported"},
    {Error(4), "Bad Buffer Size"},
    {Error(5), "Buffer Too Small"},
    {Error(6), "Not Ready"},
    {Error(7), "Device Error"},
    {Error(8), "Write Protected"},
    {Error(9), "Out of Resources"},
    {Error(10), "Volume Corrupt"},
    {Error(11), "Volume Full"},
    {Error(12), "No Media"},
    {Error(13), "Media changed"},
    {Error(14), "Not Found"},
    {Error(15), "Access Denied"},
    {Error(16), "No Response"},
    {Error(17), "No mapping"},
    {Error(18), "Time out"},
    {Error(19), "Not started"},
    {Error(20), "Already started"},
    {Error(21), "Aborted"},
    {Error(22), "ICMP Error"},
    {Error(23), "TFTP Error"},
    {Error(24), "Protocol Error"},
    {Error(25), "Incompatible Version"},
    {Error(26), "Security Violation"},
    {Error(27), "CRC Error"},
    {Error(28), "End of Media"},
    {Error(29), "Reserved (29)"},
    {Error(30), "Reserved (30)"},
    {Error(31), "End of File"},
    {Error(32), "Invalid Language"},
    {Error(33), "Compromised Data"},
};

TEST(PrintStatus, EachNamedCodeGivesItsName) {
  for (const NamedStatus& Named : NamedStatuses) {
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_FORMAT_CASE((FormatCase{"%r", {Named.Status}, WidenBytes(Named.Name)}));
    // The exported table holds the name at a warning's code, or five past an error's.
    const uint64_t Code = Named.Status & ~Error(0);
    // Status equals Code only when bit 63 is clear. Error(14) has Code 14 and reads entry 19,
    // while warning 5 reads entry 5, so the errors start right after the warnings.
    EXPECT_STREQ(StatusNameTable[Named.Status == Code ? Code : 5 + Code], Named.Name) << "status " << Named.Status;
  }
}

}  // namespace
