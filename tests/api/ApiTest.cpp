// The C API: UTF-8 text both ways, the error record of every failure, load options,
// allocation failures and calls from several threads.
#include <errno.h>
#include <stdlib.h>

#include <new>

#include <string>
#include <thread>
#include <vector>

#include "devicepath/core/BootServices.h"
#include "include/devicepath/devicepath.h"
#include "tests/support/TestSupport.h"

namespace {

// The global operator new fails its Nth call on this thread when the count is set.
thread_local long NewCountdown = -1;
// Stays true once a counted allocation has failed; operator new never clears it. A sweep clears it
// before arming NewCountdown and reads it after the call, to learn whether the armed failure was
// reached or the call finished with allocations to spare.
thread_local bool NewFailureHit = false;

}  // namespace

// Kept out of line, so that the compiler pairs new with delete rather than malloc with free.
__attribute__((noinline)) void* operator new(size_t Size) {
  // The count is zero-based and fires once. With 2, the first two calls succeed and bring it to 0,
  // and the third one fails and leaves -1, which disarms the hook, so cleanup and error reporting
  // after the failure can allocate again. The first half of the test keeps a disarmed count from
  // being decremented.
  if (NewCountdown >= 0 && NewCountdown-- == 0) {
    NewFailureHit = true;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would read as out of memory here, while operator new must
  // give a real pointer for a size of zero.
  void* Block = malloc(Size == 0 ? 1 : Size);
  if (Block == nullptr) {
    throw std::bad_alloc();
  }
  return Block;
}
// Forwards to the single form, so an array allocation counts as one step of NewCountdown, just
// like any other.
__attribute__((noinline)) void* operator new[](size_t Size) { return operator new(Size); }
// Blocks from the operators above come from malloc, so each form of delete, sized or not, has to
// end in free. Replacing only some of them would mix allocators.
__attribute__((noinline)) void operator delete(void* Block) noexcept { free(Block); }
__attribute__((noinline)) void operator delete[](void* Block) noexcept { free(Block); }
__attribute__((noinline)) void operator delete(void* Block, size_t) noexcept { free(Block); }
__attribute__((noinline)) void operator delete[](void* Block, size_t) noexcept { free(Block); }

namespace {

// Passed as a length, it makes the C API read up to the text's NUL. Any other length is a count of
// bytes, and a NUL inside it is a fault, as NulInsideTheLength shows.
const size_t ToNul = (size_t)-1;

std::string Hex(const uint8_t* Bytes, size_t Size) { return HexText(Bytes, Size); }

// The text's bytes and the call's result, with the outputs checked untouched on failure.
struct FromTextRun {
  int Code;
  dp_error Error;
  std::string Bytes;
};

// Calls one of the two text readers, which share a signature, and checks what holds for every
// call: the code returned equals the one in the record, and the message is never null. Callers
// then compare only the values of their own case.
FromTextRun RunFromText(const std::string& Text, size_t Length, unsigned Flags, bool NodeOnly) {
  // The outputs start as values no successful call would leave, so a write on the failure path
  // shows up below. The pointer is only compared in that case, never read or freed.
  uint8_t* Path = reinterpret_cast<uint8_t*>(1);
  size_t Size = 99;
  FromTextRun Run = {};
  Run.Code = NodeOnly ? dp_node_from_text(Text.data(), Length, Flags, &Path, &Size, &Run.Error)
                      : dp_from_text(Text.data(), Length, Flags, &Path, &Size, &Run.Error);
  EXPECT_EQ(Run.Code, Run.Error.code);
  EXPECT_NE(Run.Error.message, nullptr);
  if (Run.Code == 0) {
    // The bytes are copied as hex text before the block is released, so the returned run owns its
    // contents and the caller has nothing to free.
    Run.Bytes = Hex(Path, Size);
    dp_free(Path);
  } else {
    EXPECT_EQ(Path, reinterpret_cast<uint8_t*>(1));
    EXPECT_EQ(Size, 99u);
  }
  return Run;
}

struct ToTextRun {
  int Code;
  dp_error Error;
  std::string Text;
};

// The counterpart of RunFromText for bytes to text, with the same checks on the error record and
// on the untouched output.
ToTextRun RunToText(const std::vector<uint8_t>& Bytes, unsigned Flags, bool NodeOnly) {
  char* Text = reinterpret_cast<char*>(1);
  ToTextRun Run = {};
  // No bytes are still somewhere: an empty vector's data() may be null.
  static const uint8_t Nothing[1] = {0};
  // A null pointer is refused as an invalid argument even with size 0, so passing an empty
  // vector's data() could hide the fault that the NoBytes case expects, DP_FAULT_NO_END_NODE.
  const uint8_t* In = Bytes.empty() ? Nothing : Bytes.data();
  Run.Code = NodeOnly ? dp_node_to_text(In, Bytes.size(), Flags, &Text, &Run.Error)
                      : dp_to_text(In, Bytes.size(), Flags, &Text, &Run.Error);
  EXPECT_EQ(Run.Code, Run.Error.code);
  EXPECT_NE(Run.Error.message, nullptr);
  if (Run.Code == 0) {
    // Reads up to the NUL, so the returned text must be terminated; the copy has to be made before
    // dp_free.
    Run.Text = Text;
    dp_free(Text);
  } else {
    EXPECT_EQ(Text, reinterpret_cast<char*>(1));
  }
  return Run;
}

// Three nodes of 12, 6 and 4 bytes. Each header is type, subtype and a little-endian length that
// includes the header itself: 0C 00 is 12. In the Pci node the function comes before the device,
// so 02 1F reads as Pci(0x1F,0x2). The allocation sweep relies on the first node being 12 bytes
// long.
const char PciPath[] = "02 01 0C 00 D0 41 03 0A 00 00 00 00 01 01 06 00 02 1F 7F FF 04 00";

struct FromTextCase {
  const char* Name;
  std::string Text;
  unsigned Flags;
  bool NodeOnly;
  const char* Bytes;
};

// Some expected bytes worked out: \x is two units and a NUL, 6 bytes, and with the header 10,
// hence 0A 00. Between two instances the end node is 7F 01, and the last one is 7F FF. The lenient
// reading cuts 0x100 to its low byte, 00. Under DP_EFIBOOTMGR the bare 10 in Fibre(10,0) is
// hexadecimal and gives the byte 10, where the plain strict reading refuses it as ambiguous.
const FromTextCase FromTextCases[] = {
    {"WholePath", "PciRoot(0x0)/Pci(0x1F,0x2)", 0, false, PciPath},
    {"LenientReading", "PciRoot(0x0)/Pci(0x1F,0x2)", DP_LENIENT, false, PciPath},
    {"TwoInstances", "Pci(0x1F,0x2),Pci(0x0,0x0)", 0, false,
     "01 01 06 00 02 1F 7F 01 04 00 01 01 06 00 00 00 7F FF 04 00"},
    // U+00FC takes two bytes of UTF-8 and one UTF-16 unit.
    {"FileNameOutsideAscii", "\\EFI\xC3\xBC.efi", 0, false,
     "04 04 18 00 5C 00 45 00 46 00 49 00 FC 00 2E 00 65 00 66 00 69 00 00 00 7F FF 04 00"},
    // U+1F600 takes four bytes of UTF-8 and a surrogate pair.
    {"FileNameBeyondTheBasicPlane", "\xF0\x9F\x98\x80", 0, false, "04 04 0A 00 3D D8 00 DE 00 00 7F FF 04 00"},
    {"OneNode", "Pci(0x1F,0x2)", 0, true, "01 01 06 00 02 1F"},
    {"OneFileNode", "\\x", 0, true, "04 04 0A 00 5C 00 78 00 00 00"},
    // The strict reading ignores blanks around parameters; the lenient one reads them.
    {"StrictIgnoresBlanks", "Pci( 0x1F , 0x2 )", 0, false, "01 01 06 00 02 1F 7F FF 04 00"},
    {"LenientTakesTooLargeNumber", "Pci(0x100,0x0)", DP_LENIENT, false, "01 01 06 00 00 00 7F FF 04 00"},
    {"EfibootmgrFile", "File(\\x)", DP_EFIBOOTMGR, false, "04 04 0A 00 5C 00 78 00 00 00 7F FF 04 00"},
    {"EfibootmgrFvVol", "FvVol(7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1)", DP_EFIBOOTMGR, false,
     "04 07 14 00 C9 BD B8 7C EB F8 34 4F AA EA 3E E4 AF 65 16 A1 7F FF 04 00"},
    {"EfibootmgrBareHex", "Fibre(10,0)", DP_EFIBOOTMGR, false,
     "03 03 18 00 00 00 00 00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 7F FF 04 00"},
    {"EfibootmgrLenient", "Pci(0x100,0x0)/File(\\x)", DP_EFIBOOTMGR | DP_LENIENT, false,
     "01 01 06 00 00 00 04 04 0A 00 5C 00 78 00 00 00 7F FF 04 00"},
    {"EfibootmgrNode", "File(\\x)", DP_EFIBOOTMGR, true, "04 04 0A 00 5C 00 78 00 00 00"},
};

// Cases show by their names, not by their bytes.
void PrintTo(const FromTextCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FromText : public PoolTest, public ::testing::WithParamInterface<FromTextCase> {};

TEST_P(FromText, GivesTheBytes) {
  const FromTextCase& Case = GetParam();
  // Each case runs twice, first up to the NUL and then with its length in bytes. Both ways of
  // giving the length have to agree.
  FromTextRun Run = RunFromText(Case.Text, ToNul, Case.Flags, Case.NodeOnly);
  ASSERT_EQ(Run.Code, 0) << Run.Error.message;
  EXPECT_EQ(Run.Error.fault, DP_FAULT_NONE);
  // The expected string goes through HexBytes and Hex again, so its spacing in the table does not
  // matter. Each temporary vector lives until the end of the full expression, long enough for Hex
  // to read it.
  EXPECT_EQ(Run.Bytes, Hex(HexBytes(Case.Bytes).data(), HexBytes(Case.Bytes).size()));
  FromTextRun Counted = RunFromText(Case.Text, Case.Text.size(), Case.Flags, Case.NodeOnly);
  EXPECT_EQ(Counted.Code, 0);
  EXPECT_EQ(Counted.Bytes, Run.Bytes);
}

// The case names become part of the test names, so within a table they must be unique and hold
// only letters and digits, with no blanks or dashes.
INSTANTIATE_TEST_SUITE_P(Api, FromText, ::testing::ValuesIn(FromTextCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// 13 is exactly the length of Pci(0x1F,0x2). The rest would be a fault if it were read, since its
// parenthesis never closes, so success proves that reading stops at the length.
TEST_F(PoolTest, FromTextReadsOnlyTheLengthGiven) {
  FromTextRun Run = RunFromText("Pci(0x1F,0x2)/garbage(", 13, 0, false);
  ASSERT_EQ(Run.Code, 0);
  EXPECT_EQ(Run.Bytes, "01 01 06 00 02 1F 7F FF 04 00");
}

struct ErrorCase {
  const char* Name;
  // A std::string rather than a char pointer, because one case holds a NUL and others are built by
  // repeating a character thousands of times.
  std::string Text;
  size_t Length;
  unsigned Flags;
  bool NodeOnly;
  int Code;
  int Fault;
  // Counted in bytes of the UTF-8 input, not in characters or UTF-16 units. Faults in a node's
  // keyword or parameters give the node's start; an unbalanced parenthesis, trailing text, a NUL
  // or bad UTF-8 give the place itself.
  size_t Offset;
};

// Limits and offsets worked out: 32765 letters and a NUL are 65532 bytes, and the header makes
// 65536, one more than a 16-bit length holds. PciRoot(0x0) and Pci(0x0,0x0) are both 12
// characters, so after the '/' the next node starts at 13. The NUL case gives std::string its
// size, or the string would end at the NUL. A \x escape takes in every hex digit after it, so the
// literal before Foo is split.
const ErrorCase TextErrorCases[] = {
    {"UnknownFlag", "Pci(0x0,0x0)", ToNul, 0x100, false, -EINVAL, DP_FAULT_INVALID_ARGUMENT, 0},
    // The strict reading, one case per kind of parameter reader.
    {"StrictNumberTooLarge", "Pci(0x100,0x0)", ToNul, 0, false, -EBADMSG, DP_FAULT_INVALID_PARAMETER, 0},
    {"StrictGuid", "PciRoot(0x0)/HD(1,GPT,zz,0x800,0x100000)", ToNul, 0, false, -EBADMSG, DP_FAULT_INVALID_PARAMETER,
     13},
    {"StrictMac", "MAC(00112233445G,0x1)", ToNul, 0, false, -EBADMSG, DP_FAULT_INVALID_PARAMETER, 0},
    {"StrictIpv4", "IPv4(1.2.3.256)", ToNul, 0, false, -EBADMSG, DP_FAULT_INVALID_PARAMETER, 0},
    {"StrictEui64", "NVMe(0x1,zz)", ToNul, 0, false, -EBADMSG, DP_FAULT_INVALID_PARAMETER, 0},
    {"StrictWord", "Ata(Tertiary,Master,0x0)", ToNul, 0, false, -EBADMSG, DP_FAULT_INVALID_PARAMETER, 0},
    {"StrictTooManyParameters", "Pci(0x1,0x2,0x3)", ToNul, 0, false, -EBADMSG, DP_FAULT_INVALID_PARAMETER, 0},
    {"StrictMissingParameter", "PciRoot(0x0)/Dns()", ToNul, 0, false, -EBADMSG, DP_FAULT_INVALID_PARAMETER, 13},
    {"StrictAmbiguousNumber", "Fibre(10,0)", ToNul, 0, false, -EBADMSG, DP_FAULT_INVALID_PARAMETER, 0},
    {"StrictOffsetInBytesOfUtf8", "\xC3\xBC/Pci(0x100,0x0)", ToNul, 0, false, -EBADMSG, DP_FAULT_INVALID_PARAMETER, 3},
    {"StrictNode", "Pci(0x1,0x100)", ToNul, 0, true, -EBADMSG, DP_FAULT_INVALID_PARAMETER, 0},
    // efibootmgr's spellings only with DP_EFIBOOTMGR, which still reads parameters strictly.
    {"EfibootmgrSpellingNeedsFlag", "Pci(0x1,0x0)/File(\\x)", ToNul, 0, false, -EBADMSG, DP_FAULT_EFIBOOTMGR_TEXT, 0},
    {"EfibootmgrNodeNeedsFlag", "FvVol(7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1)", ToNul, 0, true, -EBADMSG,
     DP_FAULT_EFIBOOTMGR_TEXT, 0},
    {"EfibootmgrStrictParameter", "HD(1,GPT,zz,800,100000)", ToNul, DP_EFIBOOTMGR, false, -EBADMSG,
     DP_FAULT_INVALID_PARAMETER, 0},
    {"LenientReadsNoEfibootmgr", "File(\\x)", ToNul, DP_LENIENT, false, -EBADMSG, DP_FAULT_UNKNOWN_KEYWORD, 0},
    {"UnknownKeyword", "Foo(1)", ToNul, 0, false, -EBADMSG, DP_FAULT_UNKNOWN_KEYWORD, 0},
    // The offset counts the bytes of UTF-8 before the node: two for U+00FC and the '/'.
    {"OffsetInBytesOfUtf8", "\xC3\xBC/Foo(1)", ToNul, 0, false, -EBADMSG, DP_FAULT_UNKNOWN_KEYWORD, 3},
    {"OffsetPastFourByteCharacter", "\xF0\x9F\x98\x80/Foo(1)", ToNul, 0, false, -EBADMSG, DP_FAULT_UNKNOWN_KEYWORD, 5},
    {"UnbalancedParenthesis", "Pci(0x0,0x0", ToNul, 0, false, -EBADMSG, DP_FAULT_UNBALANCED_PARENTHESIS, 3},
    {"EmptyNode", "PciRoot(0x0)//Pci(0x1,0x0)", ToNul, 0, false, -EBADMSG, DP_FAULT_EMPTY_NODE, 13},
    {"TrailingSlash", "PciRoot(0x0)/", ToNul, 0, false, -EBADMSG, DP_FAULT_EMPTY_NODE, 13},
    {"TextAfterNode", "Pci(0x0,0x0)x", ToNul, 0, false, -EBADMSG, DP_FAULT_TEXT_AFTER_NODE, 12},
    {"RefusedParameters", "PciRoot(0x0)/Dns()", ToNul, DP_LENIENT, false, -EBADMSG, DP_FAULT_BAD_PARAMETERS, 13},
    {"EndNodeInText", "Pci(0x0,0x0)/Path(127,255)", ToNul, 0, false, -EBADMSG, DP_FAULT_END_NODE_IN_TEXT, 13},
    {"FileNameTooLong", "Pci(0x0,0x0)/" + std::string(32765, 'a'), ToNul, 0, false, -EBADMSG, DP_FAULT_NODE_TOO_LONG,
     13},
    {"ParametersTooLong", "Pci(0x0,0x0)/iSCSI(" + std::string(140000, 'A') + ")", ToNul, DP_LENIENT, false, -EBADMSG,
     DP_FAULT_BAD_PARAMETERS, 13},
    {"NulInsideTheLength", std::string("Pci(0x0,0x0)\0x", 14), 14, 0, false, -EINVAL, DP_FAULT_NUL_IN_TEXT, 12},
    {"EmptyText", "", ToNul, 0, true, -EBADMSG, DP_FAULT_EMPTY_NODE, 0},
    {"NodeWithSeparator", "Pci(0x0,0x0)/Pci(0x1,0x0)", ToNul, 0, true, -EBADMSG, DP_FAULT_TEXT_AFTER_NODE, 12},
    {"NodeUnknownKeyword",
     "\xC3\xBC"
     "Foo(1)",
     ToNul, 0, true, -EBADMSG, DP_FAULT_UNKNOWN_KEYWORD, 0},
    {"LoneContinuationByte", "Pci(0x0,0x0)/\x80", ToNul, 0, false, -EILSEQ, DP_FAULT_INVALID_UTF8, 13},
    {"ByteStartingNothing", "\xFF", ToNul, 0, false, -EILSEQ, DP_FAULT_INVALID_UTF8, 0},
    {"CutOffByTheEnd", "ab\xC3", ToNul, 0, false, -EILSEQ, DP_FAULT_INVALID_UTF8, 2},
    {"CutOffByTheLength", "ab\xE2\x82\xAC", 4, 0, false, -EILSEQ, DP_FAULT_INVALID_UTF8, 2},
    {"Interrupted", "a\xE2(\xAC", ToNul, 0, false, -EILSEQ, DP_FAULT_INVALID_UTF8, 1},
    {"Overlong", "\xC0\xAF", ToNul, 0, false, -EILSEQ, DP_FAULT_INVALID_UTF8, 0},
    {"OverlongThreeBytes", "\xE0\x80\xAF", ToNul, 0, false, -EILSEQ, DP_FAULT_INVALID_UTF8, 0},
    {"EncodedSurrogate", "x\xED\xA0\x80", ToNul, 0, false, -EILSEQ, DP_FAULT_INVALID_UTF8, 1},
    {"PastTheLastCode", "\xF4\x90\x80\x80", ToNul, 0, false, -EILSEQ, DP_FAULT_INVALID_UTF8, 0},
    {"NodeInvalidUtf8", "\xC3", ToNul, 0, true, -EILSEQ, DP_FAULT_INVALID_UTF8, 0},
};

void PrintTo(const ErrorCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TextError : public PoolTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(TextError, NamesFaultAndOffset) {
  const ErrorCase& Case = GetParam();
  FromTextRun Run = RunFromText(Case.Text, Case.Length, Case.Flags, Case.NodeOnly);
  // These are EXPECT checks, so one run shows a wrong code, fault and offset together, each with
  // the library's message.
  EXPECT_EQ(Run.Code, Case.Code) << Run.Error.message;
  EXPECT_EQ(Run.Error.fault, Case.Fault) << Run.Error.message;
  EXPECT_EQ(Run.Error.offset, Case.Offset) << Run.Error.message;
  EXPECT_GT(std::string(Run.Error.message).size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Api, TextError, ::testing::ValuesIn(TextErrorCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PoolTest, FromTextRefusesNullPointers) {
  uint8_t* Path = nullptr;
  size_t Size = 0;
  dp_error Error;
  // Which picks the one pointer that is null: 0 the text, 1 the result pointer, 2 the size. The
  // other arguments are good, so the refusal can only come from that one.
  for (int Which = 0; Which < 3; Which++) {
    SCOPED_TRACE(Which);
    for (bool NodeOnly : {false, true}) {
      // Both functions have the same type, so one pointer covers the path and the node reader, and
      // the loop body needs no second copy.
      auto Call = NodeOnly ? dp_node_from_text : dp_from_text;
      int Code = Call(Which == 0 ? nullptr : "Pci(0x0,0x0)", ToNul, 0, Which == 1 ? nullptr : &Path,
                      Which == 2 ? nullptr : &Size, &Error);
      EXPECT_EQ(Code, -EINVAL);
      EXPECT_EQ(Error.fault, DP_FAULT_INVALID_ARGUMENT);
      // Holds also when the address of Path was passed: a refused call writes no result even if
      // the output that was null is a different one.
      EXPECT_EQ(Path, nullptr);
    }
  }
}

TEST_F(PoolTest, ErrorRecordMayBeNull) {
  uint8_t* Path = nullptr;
  size_t Size = 0;
  // Without a record the return code is the only report, and it must be the same as with one.
  EXPECT_EQ(dp_from_text("Foo(1)", ToNul, 0, &Path, &Size, nullptr), -EBADMSG);
  ASSERT_EQ(dp_from_text("Pci(0x1F,0x2)", ToNul, 0, &Path, &Size, nullptr), 0);
  char* Text = nullptr;
  ASSERT_EQ(dp_to_text(Path, Size, 0, &Text, nullptr), 0);
  EXPECT_STREQ(Text, "Pci(0x1F,0x2)");
  // Three bytes cannot hold a four-byte node header. The failing call leaves Text pointing at the
  // earlier result, so the dp_free below releases that block exactly once.
  EXPECT_EQ(dp_to_text(Path, 3, 0, &Text, nullptr), -EBADMSG);
  dp_free(Text);
  dp_free(Path);
  // Releasing null has to do nothing; other tests count on it when they free a result that a
  // failed call left null.
  dp_free(nullptr);
}

struct ToTextCase {
  const char* Name;
  const char* Bytes;
  unsigned Flags;
  bool NodeOnly;
  const char* Text;
};

// Where a case appears twice with the same bytes, only the flag differs, so the pair shows the
// flag's effect: DP_DISPLAY_ONLY shortens Ata to its last parameter, and DP_NO_SHORTCUTS writes
// UartFlowCtrl as VenMsg with its GUID and raw data. The FF FF after an end node would be a
// malformed header if it were read. EF BF BD is U+FFFD, put in place of a lone surrogate.
const ToTextCase ToTextCases[] = {
    {"WholePath", PciPath, 0, false, "PciRoot(0x0)/Pci(0x1F,0x2)"},
    {"StopsAtTheEndNode", "01 01 06 00 02 1F 7F FF 04 00 FF FF", 0, false, "Pci(0x1F,0x2)"},
    {"FullForm", "03 01 08 00 00 00 00 00 7F FF 04 00", 0, false, "Ata(Primary,Master,0x0)"},
    {"DisplayOnly", "03 01 08 00 00 00 00 00 7F FF 04 00", DP_DISPLAY_ONLY, false, "Ata(0x0)"},
    {"Shortcut", "03 0A 18 00 9D 9A 49 37 2F 54 89 4C A0 26 35 DA 14 20 94 E4 02 00 00 00 7F FF 04 00", 0, false,
     "UartFlowCtrl(XonXoff)"},
    {"NoShortcuts", "03 0A 18 00 9D 9A 49 37 2F 54 89 4C A0 26 35 DA 14 20 94 E4 02 00 00 00 7F FF 04 00",
     DP_NO_SHORTCUTS, false, "VenMsg(37499A9D-542F-4C89-A026-35DA142094E4,02000000)"},
    {"FileNameOutsideAscii", "04 04 0A 00 FC 00 AC 20 00 00 7F FF 04 00", 0, false, "\xC3\xBC\xE2\x82\xAC"},
    {"SurrogatePair", "04 04 0A 00 3D D8 00 DE 00 00 7F FF 04 00", 0, false, "\xF0\x9F\x98\x80"},
    {"LoneSurrogateLenient", "04 04 0A 00 61 00 00 D8 00 00 7F FF 04 00", DP_LENIENT, false, "a\xEF\xBF\xBD"},
    {"LoneSurrogateDisplayOnly", "04 04 08 00 00 DC 00 00 7F FF 04 00", DP_DISPLAY_ONLY, false, "\xEF\xBF\xBD"},
    {"OneNode", "01 01 06 00 02 1F", 0, true, "Pci(0x1F,0x2)"},
    {"OneNodeDisplayOnly", "03 01 08 00 00 00 00 00", DP_DISPLAY_ONLY, true, "Ata(0x0)"},
};

void PrintTo(const ToTextCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ToText : public PoolTest, public ::testing::WithParamInterface<ToTextCase> {};

// The bytes have no second run with another length, since a path in binary form always comes with
// its size.
TEST_P(ToText, GivesTheText) {
  const ToTextCase& Case = GetParam();
  ToTextRun Run = RunToText(HexBytes(Case.Bytes), Case.Flags, Case.NodeOnly);
  ASSERT_EQ(Run.Code, 0) << Run.Error.message;
  EXPECT_EQ(Run.Error.fault, DP_FAULT_NONE);
  EXPECT_EQ(Run.Text, Case.Text);
}

INSTANTIATE_TEST_SUITE_P(Api, ToText, ::testing::ValuesIn(ToTextCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct BytesErrorCase {
  const char* Name;
  const char* Bytes;
  unsigned Flags;
  bool NodeOnly;
  int Code;
  int Fault;
  // For malformed nodes this is a byte position in the path. For a lone surrogate it is a position
  // in the text: in LoneSurrogate the unit stands at byte 6 of the path but after one character,
  // a, so the offset is 1.
  size_t Offset;
};

// The offset is the start of the node at fault, or the end of the input when the end node never
// came: one six-byte Pci node alone gives 6. HeaderCutOff has two bytes left at 6, too few to hold
// a length, and counts as running past the end. A single node must fill its input exactly, so one
// byte more is a fault at 6.
const BytesErrorCase BytesErrorCases[] = {
    {"UnknownFlag", PciPath, 0x80, false, -EINVAL, DP_FAULT_INVALID_ARGUMENT, 0},
    {"LengthBelowFour", "01 01 06 00 02 1F 01 01 03 00", 0, false, -EBADMSG, DP_FAULT_LENGTH_BELOW_FOUR, 6},
    {"LengthZero", "01 01 00 00", 0, false, -EBADMSG, DP_FAULT_LENGTH_BELOW_FOUR, 0},
    {"LengthPastEnd", "01 01 08 00 02 1F", 0, false, -EBADMSG, DP_FAULT_LENGTH_PAST_END, 0},
    {"HeaderCutOff", "01 01 06 00 02 1F 7F FF", 0, false, -EBADMSG, DP_FAULT_LENGTH_PAST_END, 6},
    {"NoEndNode", "01 01 06 00 02 1F", 0, false, -EBADMSG, DP_FAULT_NO_END_NODE, 6},
    {"NoBytes", "", 0, false, -EBADMSG, DP_FAULT_NO_END_NODE, 0},
    {"LoneSurrogate", "04 04 0A 00 61 00 00 D8 00 00 7F FF 04 00", 0, false, -EILSEQ, DP_FAULT_INVALID_UTF16, 1},
    {"NodeTrailingBytes", "01 01 06 00 02 1F 00", 0, true, -EBADMSG, DP_FAULT_TRAILING_BYTES, 6},
    {"NodePastEnd", "01 01 06 00 02", 0, true, -EBADMSG, DP_FAULT_LENGTH_PAST_END, 0},
    {"NodeLengthBelowFour", "01 01 02 00", 0, true, -EBADMSG, DP_FAULT_LENGTH_BELOW_FOUR, 0},
    {"NodeLoneSurrogate", "04 04 08 00 00 DC 00 00", 0, true, -EILSEQ, DP_FAULT_INVALID_UTF16, 0},
};

void PrintTo(const BytesErrorCase& Case, std::ostream* Out) { *Out << Case.Name; }

class BytesError : public PoolTest, public ::testing::WithParamInterface<BytesErrorCase> {};

TEST_P(BytesError, NamesFaultAndOffset) {
  const BytesErrorCase& Case = GetParam();
  ToTextRun Run = RunToText(HexBytes(Case.Bytes), Case.Flags, Case.NodeOnly);
  EXPECT_EQ(Run.Code, Case.Code) << Run.Error.message;
  EXPECT_EQ(Run.Error.fault, Case.Fault) << Run.Error.message;
  EXPECT_EQ(Run.Error.offset, Case.Offset) << Run.Error.message;
}

INSTANTIATE_TEST_SUITE_P(Api, BytesError, ::testing::ValuesIn(BytesErrorCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PoolTest, ToTextRefusesNullPointers) {
  std::vector<uint8_t> Path = HexBytes(PciPath);
  char* Text = nullptr;
  dp_error Error;
  for (bool NodeOnly : {false, true}) {
    auto Call = NodeOnly ? dp_node_to_text : dp_to_text;
    // The size is not zero here, so only the null pointer can be the reason for the refusal.
    EXPECT_EQ(Call(nullptr, 4, 0, &Text, &Error), -EINVAL);
    EXPECT_EQ(Error.fault, DP_FAULT_INVALID_ARGUMENT);
    EXPECT_EQ(Call(Path.data(), Path.size(), 0, nullptr, &Error), -EINVAL);
    EXPECT_EQ(Error.fault, DP_FAULT_INVALID_ARGUMENT);
    // A null path is a bad pointer whatever its size; no bytes at all is malformed.
    EXPECT_EQ(Call(nullptr, 0, 0, &Text, &Error), -EINVAL);
    EXPECT_EQ(Error.fault, DP_FAULT_INVALID_ARGUMENT);
    EXPECT_EQ(Call(Path.data(), 0, 0, &Text, &Error), -EBADMSG);
    // Text was passed to three of the four calls in each round and none may have written to it.
    EXPECT_EQ(Text, nullptr);
  }
}

// A load option: Attributes, FilePathListLength, the description, the paths, the data.
std::vector<uint8_t> LoadOption(uint32_t Attributes, const std::u16string& Description, const std::string& List,
                                uint16_t ListLength, const std::string& Optional) {
  std::vector<uint8_t> Out;
  // Written low byte first, whatever the host's own byte order: 0x80000009 becomes 09 00 00 80.
  for (int I = 0; I < 4; I++) {
    Out.push_back((uint8_t)(Attributes >> (8 * I)));
  }
  // The length comes from the caller and is not derived from List, so a case can state one that
  // disagrees with the bytes that follow, as ListPastEnd and ListEndsInsideAPath do.
  Out.push_back((uint8_t)ListLength);
  Out.push_back((uint8_t)(ListLength >> 8));
  for (char16_t C : Description) {
    Out.push_back((uint8_t)C);
    Out.push_back((uint8_t)(C >> 8));
  }
  // The description's NUL is one UTF-16 unit, two bytes. The list therefore starts at 6 + 2 *
  // units + 2, which is 10 for a description of one letter.
  Out.push_back(0);
  Out.push_back(0);
  std::vector<uint8_t> Bytes = HexBytes(List);
  Out.insert(Out.end(), Bytes.begin(), Bytes.end());
  Bytes = HexBytes(Optional);
  Out.insert(Out.end(), Bytes.begin(), Bytes.end());
  return Out;
}

// Two complete paths of 10 and 14 bytes, each with its own end node, 24 in all. Tests pass that 24
// as the list's length, or 10 to take only the first path.
const char TwoPaths[] = "01 01 06 00 02 1F 7F FF 04 00  04 04 0A 00 5C 00 78 00 00 00 7F FF 04 00";

TEST_F(PoolTest, LoadOptionParsed) {
  std::vector<uint8_t> Data = LoadOption(0x00000001, u"Linux \u00FC", TwoPaths, 24, "41 42 00");
  dp_load_option* Option = nullptr;
  dp_error Error;
  ASSERT_EQ(dp_load_option_parse(Data.data(), Data.size(), 0, &Option, &Error), 0) << Error.message;
  EXPECT_EQ(Option->attributes, 1u);
  EXPECT_STREQ(Option->description, "Linux \xC3\xBC");
  EXPECT_EQ(Hex(Option->file_path_list, Option->file_path_list_size), Hex(HexBytes(TwoPaths).data(), 24));
  EXPECT_EQ(Option->path_count, 2u);
  EXPECT_EQ(Hex(Option->optional_data, Option->optional_data_size), "41 42 00");
  char* Text = nullptr;
  // The whole list is passed, but the conversion stops at the first end node, so only the first of
  // the two paths appears in the text.
  ASSERT_EQ(dp_to_text(Option->file_path_list, Option->file_path_list_size, 0, &Text, &Error), 0);
  EXPECT_STREQ(Text, "Pci(0x1F,0x2)");
  dp_free(Text);
  // One dp_free releases the option; its description, list and optional data are not freed on
  // their own. They must therefore be read before this call.
  dp_free(Option);
}

TEST_F(PoolTest, LoadOptionWithoutOptionalData) {
  // The top bit of the attributes is set to show that all 32 bits come back as an unsigned value.
  std::vector<uint8_t> Data = LoadOption(0x80000009, u"", "7F FF 04 00", 4, "");
  dp_load_option* Option = nullptr;
  ASSERT_EQ(dp_load_option_parse(Data.data(), Data.size(), 0, &Option, nullptr), 0);
  EXPECT_EQ(Option->attributes, 0x80000009u);
  EXPECT_STREQ(Option->description, "");
  EXPECT_EQ(Option->path_count, 1u);
  // With no bytes left after the list the pointer is null, not one past the end, so a caller can
  // test either the pointer or the size.
  EXPECT_EQ(Option->optional_data, nullptr);
  EXPECT_EQ(Option->optional_data_size, 0u);
  dp_free(Option);
}

TEST_F(PoolTest, LoadOptionDescriptionWithLoneSurrogate) {
  // A pair before it is whole; the lone high surrogate is the fourth unit, at byte 12.
  std::vector<uint8_t> Data = LoadOption(1, u"a\xD83D\xDE00\xD800", "7F FF 04 00", 4, "");
  dp_load_option* Option = nullptr;
  dp_error Error;
  EXPECT_EQ(dp_load_option_parse(Data.data(), Data.size(), 0, &Option, &Error), -EILSEQ);
  EXPECT_EQ(Error.fault, DP_FAULT_INVALID_UTF16);
  EXPECT_EQ(Error.offset, 12u);
  EXPECT_EQ(Option, nullptr);
  // The same data passes when lenient: the whole pair still becomes the four bytes of U+1F600, and
  // only the lone unit turns into U+FFFD.
  ASSERT_EQ(dp_load_option_parse(Data.data(), Data.size(), DP_LENIENT, &Option, &Error), 0);
  EXPECT_STREQ(Option->description, "a\xF0\x9F\x98\x80\xEF\xBF\xBD");
  dp_free(Option);
  // A low surrogate with no high one before it is the first unit, so the offset is 6, right after
  // the four bytes of attributes and the two of the list's length.
  Data = LoadOption(1, u"\xDC00x", "7F FF 04 00", 4, "");
  EXPECT_EQ(dp_load_option_parse(Data.data(), Data.size(), 0, &Option, &Error), -EILSEQ);
  EXPECT_EQ(Error.offset, 6u);
}

struct OptionErrorCase {
  const char* Name;
  std::vector<uint8_t> Data;
  int Code;
  int Fault;
  size_t Offset;
};

// Offsets count from the start of the option. With the description x the list starts at 10, so its
// second node, six bytes on, is at 16. A list length that is too large is reported at 4, where
// that field stands. ListEndsInsideAPath says 8, which cuts the end node after its first two
// bytes; the bytes after it are there in the option, but the walk must stop at the list's length.
const OptionErrorCase OptionErrorCases[] = {
    {"Empty", {}, -EBADMSG, DP_FAULT_OPTION_TRUNCATED, 0},
    {"ShorterThanFixedFields", HexBytes("01 00 00 00 04"), -EBADMSG, DP_FAULT_OPTION_TRUNCATED, 5},
    {"NoDescription", HexBytes("01 00 00 00 04 00"), -EBADMSG, DP_FAULT_DESCRIPTION_UNTERMINATED, 6},
    {"DescriptionUnterminated", HexBytes("01 00 00 00 04 00 41 00 42"), -EBADMSG, DP_FAULT_DESCRIPTION_UNTERMINATED, 6},
    {"ListPastEnd", LoadOption(1, u"x", "7F FF 04 00", 5, ""), -EBADMSG, DP_FAULT_PATH_LIST_PAST_END, 4},
    {"ListEmpty", LoadOption(1, u"x", "", 0, "41"), -EBADMSG, DP_FAULT_PATH_LIST_EMPTY, 10},
    // The list's second node says Length 2; its offset counts from the option's start.
    {"ListNodeLengthBelowFour", LoadOption(1, u"x", "01 01 06 00 02 1F 01 01 02 00", 10, ""), -EBADMSG,
     DP_FAULT_LENGTH_BELOW_FOUR, 16},
    {"ListWithoutEndNode", LoadOption(1, u"x", "01 01 06 00 02 1F", 6, ""), -EBADMSG, DP_FAULT_NO_END_NODE, 16},
    {"ListEndsInsideAPath", LoadOption(1, u"x", "01 01 06 00 02 1F 7F FF 04 00", 8, "04 00"), -EBADMSG,
     DP_FAULT_LENGTH_PAST_END, 16},
};

void PrintTo(const OptionErrorCase& Case, std::ostream* Out) { *Out << Case.Name; }

class OptionError : public PoolTest, public ::testing::WithParamInterface<OptionErrorCase> {};

TEST_P(OptionError, NamesFaultAndOffset) {
  const OptionErrorCase& Case = GetParam();
  dp_load_option* Option = reinterpret_cast<dp_load_option*>(1);
  dp_error Error;
  // Stands in for the empty case's data, whose pointer may be null and would then give
  // DP_FAULT_INVALID_ARGUMENT instead of the truncation expected.
  static const uint8_t None[1] = {0};
  EXPECT_EQ(dp_load_option_parse(Case.Data.empty() ? None : Case.Data.data(), Case.Data.size(), 0, &Option, &Error),
            Case.Code)
      << Error.message;
  EXPECT_EQ(Error.fault, Case.Fault) << Error.message;
  EXPECT_EQ(Error.offset, Case.Offset) << Error.message;
  EXPECT_EQ(Option, reinterpret_cast<dp_load_option*>(1));
}

INSTANTIATE_TEST_SUITE_P(Api, OptionError, ::testing::ValuesIn(OptionErrorCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(PoolTest, LoadOptionParseRefusesBadArguments) {
  std::vector<uint8_t> Data = LoadOption(1, u"x", "7F FF 04 00", 4, "");
  dp_load_option* Option = nullptr;
  dp_error Error;
  EXPECT_EQ(dp_load_option_parse(nullptr, 10, 0, &Option, &Error), -EINVAL);
  EXPECT_EQ(Error.fault, DP_FAULT_INVALID_ARGUMENT);
  EXPECT_EQ(dp_load_option_parse(Data.data(), Data.size(), 0, nullptr, &Error), -EINVAL);
  // A flag bit the parser does not know is refused and not ignored.
  EXPECT_EQ(dp_load_option_parse(Data.data(), Data.size(), 0x40, &Option, &Error), -EINVAL);
  EXPECT_EQ(Error.fault, DP_FAULT_INVALID_ARGUMENT);
  // Null with size 0 is still a bad argument, while a real pointer with size 0, two calls below,
  // is a truncated option.
  EXPECT_EQ(dp_load_option_parse(nullptr, 0, 0, &Option, &Error), -EINVAL);
  EXPECT_EQ(Error.fault, DP_FAULT_INVALID_ARGUMENT);
  EXPECT_EQ(dp_load_option_parse(Data.data(), 0, 0, &Option, &Error), -EBADMSG);
  EXPECT_EQ(Error.fault, DP_FAULT_OPTION_TRUNCATED);
  EXPECT_EQ(Option, nullptr);
}

TEST_F(PoolTest, LoadOptionBuiltAndParsedBack) {
  std::vector<uint8_t> List = HexBytes(TwoPaths);
  const uint8_t Optional[] = {0x41, 0x00};
  uint8_t* Data = nullptr;
  size_t Size = 0;
  dp_error Error;
  ASSERT_EQ(dp_load_option_build(0x01, "Linux \xC3\xBC", List.data(), List.size(), Optional, 2, &Data, &Size, &Error),
            0)
      << Error.message;
  // The expected bytes come from the helper above, not from the library, so a mistake shared by
  // the builder and the parser would still show.
  std::vector<uint8_t> Want = LoadOption(1, u"Linux \u00FC", TwoPaths, 24, "41 00");
  EXPECT_EQ(Hex(Data, Size), Hex(Want.data(), Want.size()));
  dp_load_option* Option = nullptr;
  ASSERT_EQ(dp_load_option_parse(Data, Size, 0, &Option, &Error), 0);
  EXPECT_STREQ(Option->description, "Linux \xC3\xBC");
  EXPECT_EQ(Option->optional_data_size, 2u);
  dp_free(Option);
  // Data is used again for the next build, which overwrites the pointer, so the first block has to
  // be released here.
  dp_free(Data);
  // Null optional data is accepted when its size is 0; with a size of 1 it is refused, as the
  // NullOptional case shows. The list size of 10 takes just the first of the two paths.
  ASSERT_EQ(dp_load_option_build(7, "", List.data(), 10, nullptr, 0, &Data, &Size, &Error), 0);
  Want = LoadOption(7, u"", "01 01 06 00 02 1F 7F FF 04 00", 10, "");
  EXPECT_EQ(Hex(Data, Size), Hex(Want.data(), Want.size()));
  dp_free(Data);
}

struct BuildErrorCase {
  const char* Name;
  const char* Description;
  std::vector<uint8_t> List;
  // Only the pointer becomes null; the size of List is still passed, so the call sees a null list
  // that claims to have bytes.
  bool NullList;
  bool NullOptional;
  bool NullResult;
  int Code;
  int Fault;
  size_t Offset;
};

// Offsets count from the start of the argument at fault, the list or the description, not from the
// option to be built: the bad end node is at 6 here. 0x10000 bytes is one more than the 16-bit
// length field can state. Those bytes are all zero, which a walk would report as a length below
// four, so the size has to be checked first.
const BuildErrorCase BuildErrorCases[] = {
    {"NullDescription", nullptr, HexBytes("7F FF 04 00"), false, false, false, -EINVAL, DP_FAULT_INVALID_ARGUMENT, 0},
    {"NullList", "x", HexBytes("7F FF 04 00"), true, false, false, -EINVAL, DP_FAULT_INVALID_ARGUMENT, 0},
    {"NullOptional", "x", HexBytes("7F FF 04 00"), false, true, false, -EINVAL, DP_FAULT_INVALID_ARGUMENT, 0},
    {"NullResult", "x", HexBytes("7F FF 04 00"), false, false, true, -EINVAL, DP_FAULT_INVALID_ARGUMENT, 0},
    {"EmptyList", "x", {}, false, false, false, -EBADMSG, DP_FAULT_PATH_LIST_EMPTY, 0},
    {"ListTooLong", "x", std::vector<uint8_t>(0x10000, 0), false, false, false, -E2BIG, DP_FAULT_TOO_LARGE, 0},
    {"ListLengthBelowFour", "x", HexBytes("01 01 06 00 02 1F 7F FF 00 00"), false, false, false, -EBADMSG,
     DP_FAULT_LENGTH_BELOW_FOUR, 6},
    {"ListWithoutEndNode", "x", HexBytes("01 01 06 00 02 1F"), false, false, false, -EBADMSG, DP_FAULT_NO_END_NODE, 6},
    {"DescriptionNotUtf8", "ok\xC3(", HexBytes("7F FF 04 00"), false, false, false, -EILSEQ, DP_FAULT_INVALID_UTF8, 2},
};

void PrintTo(const BuildErrorCase& Case, std::ostream* Out) { *Out << Case.Name; }

class BuildError : public PoolTest, public ::testing::WithParamInterface<BuildErrorCase> {};

TEST_P(BuildError, NamesFaultAndOffset) {
  const BuildErrorCase& Case = GetParam();
  uint8_t* Data = reinterpret_cast<uint8_t*>(1);
  size_t Size = 99;
  dp_error Error;
  static const uint8_t Any[1] = {0};
  // An empty vector gets a real pointer, so that EmptyList reaches the check for an empty list and
  // is not refused as null.
  const uint8_t* List = Case.NullList ? nullptr : Case.List.empty() ? Any : Case.List.data();
  EXPECT_EQ(dp_load_option_build(1, Case.Description, List, Case.List.size(), Case.NullOptional ? nullptr : Any, 1,
                                 Case.NullResult ? nullptr : &Data, &Size, &Error),
            Case.Code)
      << Error.message;
  EXPECT_EQ(Error.fault, Case.Fault) << Error.message;
  EXPECT_EQ(Error.offset, Case.Offset) << Error.message;
  EXPECT_EQ(Data, reinterpret_cast<uint8_t*>(1));
  EXPECT_EQ(Size, 99u);
}

INSTANTIATE_TEST_SUITE_P(Api, BuildError, ::testing::ValuesIn(BuildErrorCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Every call with each of its allocations failing in turn: -ENOMEM, nothing out,
// nothing held; a parser that cannot build its node says so as a parameter fault.
EFI_STATUS EFIAPI MallocPool(EFI_MEMORY_TYPE, UINTN Size, void** Buffer) {
  *Buffer = malloc(Size == 0 ? 1 : Size);
  // Only a failed malloc gives an error, as a size of zero is raised to one byte above.
  return *Buffer == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

EFI_STATUS EFIAPI MallocFree(void* Buffer) {
  free(Buffer);
  return EFI_SUCCESS;
}

// The strict reader's C++ allocations throw std::bad_alloc; the API answers -ENOMEM.
// The pool is plain malloc here: the tests' accounting pool allocates with new itself.
TEST(ApiAllocation, ThrownOutOfMemoryIsCaught) {
  // Only the two pool services are filled in; the rest stay null, so the calls made while this
  // table is in place must need nothing else from it.
  EFI_BOOT_SERVICES Services = {};
  Services.AllocatePool = MallocPool;
  Services.FreePool = MallocFree;
  EFI_BOOT_SERVICES* Before = DriverBootServices;
  DriverBootServices = &Services;
  // Valgrind puts its own operator new in place of this file's: then no call fails.
  static void* volatile Probe;
  NewFailureHit = false;
  NewCountdown = 0;
  try {
    // The result goes through a volatile variable, because a compiler may otherwise remove a new
    // and delete pair whose block is unused, and the probe would show nothing.
    Probe = operator new(16);
    operator delete(Probe);
  } catch (const std::bad_alloc&) {
  }
  // Needed when another operator new was called: the count is then still 0 and would fail a later
  // allocation of this file's.
  NewCountdown = -1;
  // True when the probe failed, which means this file's operator new is the one in use. False
  // means the sweep below cannot make anything fail.
  const bool Replaced = NewFailureHit;
  // Neither is a canonical text, which would be read without the strict reader's strings.
  const char* Texts[] = {"PciRoot(0)/HD(1,GPT,C6BB6C8E-1A5F-4E63-9F5A-8E1C2A1B7D10,0x800,0x100000)/\\EFI\\x.efi",
                         "Pci(0x100,0x0)"};
  for (const char* Text : Texts) {
    SCOPED_TRACE(Text);
    long After = 0;
    // After is the number of allocations allowed before the failure. It grows by one each round
    // until the call finishes without reaching the failure, so every allocation on the way has
    // failed once.
    for (;; After++) {
      uint8_t* Bytes = nullptr;
      size_t Size = 0;
      dp_error Error = {};
      NewFailureHit = false;
      NewCountdown = After;
      int Code = dp_from_text(Text, ToNul, 0, &Bytes, &Size, &Error);
      // Disarmed before any check, as the assertions and their messages allocate with the same
      // operator new.
      NewCountdown = -1;
      if (!NewFailureHit) {
        // The first text converts; the second is refused in the end because 0x100 does not fit.
        // Either way the full run must end in its ordinary answer.
        EXPECT_TRUE(Code == 0 || Error.fault == DP_FAULT_INVALID_PARAMETER) << Error.message;
        dp_free(Bytes);
        break;
      }
      EXPECT_EQ(Code, -ENOMEM);
      EXPECT_EQ(Error.fault, DP_FAULT_OUT_OF_MEMORY);
      EXPECT_EQ(Bytes, nullptr);
    }
    // At least one round must have failed if the hook is in use, which proves that the text does
    // reach a C++ allocation; without the hook the first round already ends the loop.
    EXPECT_EQ(After > 0, Replaced);
  }
  // The table is a local variable, so the global pointer must be put back before the function
  // returns.
  DriverBootServices = Before;
}

// The matcher's vectors throw too: each new failing in turn gives -ENOMEM or the match.
// The pool is plain malloc again, as above.
TEST(ApiAllocation, SameTargetCatchesThrownOutOfMemory) {
  const char* Texts[] = {"HD(1,GPT,C6BB6C8E-1A5F-4E63-9F5A-8E1C2A1B7D10,0x800,0x100000)/\\EFI\\x.efi",
                         "PciRoot(0x0)/HD(1,GPT,C6BB6C8E-1A5F-4E63-9F5A-8E1C2A1B7D10,0x800,0x100000)/\\EFI\\X.EFI"};
  std::vector<uint8_t> Paths[2];
  for (int I = 0; I < 2; I++) {
    uint8_t* Bytes = nullptr;
    size_t Size = 0;
    ASSERT_EQ(dp_from_text(Texts[I], ToNul, 0, &Bytes, &Size, nullptr), 0);
    // Copied and freed before the services are replaced, so each block goes back to the pool it
    // came from.
    Paths[I].assign(Bytes, Bytes + Size);
    dp_free(Bytes);
  }
  EFI_BOOT_SERVICES Services = {};
  Services.AllocatePool = MallocPool;
  Services.FreePool = MallocFree;
  EFI_BOOT_SERVICES* Before = DriverBootServices;
  DriverBootServices = &Services;
  for (long After = 0;; After++) {
    dp_error Error = {};
    NewFailureHit = false;
    NewCountdown = After;
    // The code doubles as the answer: a match is one of the DP_MATCH values and an error is
    // negative, so -ENOMEM cannot be taken for a match.
    int Code = dp_same_target(Paths[0].data(), Paths[0].size(), Paths[1].data(), Paths[1].size(), &Error);
    NewCountdown = -1;
    if (!NewFailureHit) {
      // The first path starts at HD and the second has PciRoot before the same partition, which
      // makes it a short-form match. The file names differ only in case and still count as equal.
      EXPECT_EQ(Code, DP_MATCH_SHORT_FORM) << Error.message;
      break;
    }
    EXPECT_EQ(Code, -ENOMEM);
    EXPECT_EQ(Error.fault, DP_FAULT_OUT_OF_MEMORY);
  }
  DriverBootServices = Before;
}

TEST(ApiAllocation, EveryFailureIsOutOfMemory) {
  std::vector<uint8_t> Option = LoadOption(1, u"Linux \u00FC", TwoPaths, 24, "41");
  std::vector<uint8_t> Path = HexBytes(PciPath);
  std::vector<uint8_t> List = HexBytes(TwoPaths);
  // Judges one round of a sweep. If a pool allocation failed, the result must be null and the code
  // -ENOMEM, or -EBADMSG with DP_FAULT_BAD_PARAMETERS; if none did, the call must succeed.
  auto Check = [](int Code, const dp_error& Error, void* Out) {
    if (HostPoolFailureHit()) {
      EXPECT_TRUE(Code == -ENOMEM || (Code == -EBADMSG && Error.fault == DP_FAULT_BAD_PARAMETERS)) << Code;
      EXPECT_EQ(Out, nullptr);
      if (Code == -ENOMEM) {
        EXPECT_EQ(Error.fault, DP_FAULT_OUT_OF_MEMORY);
      }
    } else {
      EXPECT_EQ(Code, 0) << Error.message;
      EXPECT_NE(Out, nullptr);
    }
    // Runs in both branches: a successful round gives its block back, and after a failure Out is
    // null.
    dp_free(Out);
  };
  // The body runs once for each failing allocation, so the outputs are declared inside it and
  // start as null every time. A value left from an earlier round would spoil the null check.
  SweepAllocationFailures([&] {
    uint8_t* Bytes = nullptr;
    size_t Size = 0;
    dp_error Error;
    int Code = dp_from_text("PciRoot(0x0)/Pci(0x1F,0x2)/\\EFI\\\xC3\xBC.efi", ToNul, 0, &Bytes, &Size, &Error);
    Check(Code, Error, Bytes);
  });
  SweepAllocationFailures([&] {
    uint8_t* Bytes = nullptr;
    size_t Size = 0;
    dp_error Error;
    int Code = dp_node_from_text("Pci(0x1F,0x2)", ToNul, 0, &Bytes, &Size, &Error);
    Check(Code, Error, Bytes);
  });
  SweepAllocationFailures([&] {
    char* Text = nullptr;
    dp_error Error;
    int Code = dp_to_text(Path.data(), Path.size(), 0, &Text, &Error);
    Check(Code, Error, Text);
  });
  SweepAllocationFailures([&] {
    char* Text = nullptr;
    dp_error Error;
    // 12 bytes are exactly the first node of the path, as a single node may have nothing after it.
    int Code = dp_node_to_text(Path.data(), 12, 0, &Text, &Error);
    Check(Code, Error, Text);
  });
  SweepAllocationFailures([&] {
    dp_load_option* Parsed = nullptr;
    dp_error Error;
    int Code = dp_load_option_parse(Option.data(), Option.size(), 0, &Parsed, &Error);
    Check(Code, Error, Parsed);
  });
  SweepAllocationFailures([&] {
    uint8_t* Data = nullptr;
    size_t Size = 0;
    dp_error Error;
    int Code = dp_load_option_build(1, "Linux \xC3\xBC", List.data(), List.size(), nullptr, 0, &Data, &Size, &Error);
    Check(Code, Error, Data);
  });
}

// Several threads converting at once get the answers one thread gets, on the
// accounting pool, which must hold every block's record through the contention.
TEST_F(PoolTest, ThreadsConvertSideBySide) {
  // Each text is already in the form the printer writes, so converting there and back must give
  // the same characters.
  const char* Texts[] = {"PciRoot(0x0)/Pci(0x1F,0x2)", "\\EFI\\\xC3\xBC.efi", "Ata(Primary,Master,0x0)",
                         "Pci(0x1F,0x2),Pci(0x0,0x0)"};
  std::vector<std::thread> Threads;
  // Each thread writes only its own element and the vector never changes size, so no lock is
  // needed. Elements of a vector of bool could share a byte and would not allow this.
  std::vector<int> Wrong(8, 0);
  for (int T = 0; T < 8; T++) {
    // T is captured by value because the loop changes it while the thread runs. The rest is
    // captured by reference, and it outlives the threads because they are joined below.
    Threads.emplace_back([&, T] {
      for (int Round = 0; Round < 200; Round++) {
        // Neighbouring threads work on different texts in the same round, while threads four apart
        // share one: threads 1 and 5 both start with the second text.
        const char* Text = Texts[(T + Round) % 4];
        uint8_t* Bytes = nullptr;
        size_t Size = 0;
        char* Back = nullptr;
        // The order matters: the second conversion needs the first one's bytes, and Back is read
        // only once both have succeeded. After a failure the pointers are still null and can be
        // freed as they are.
        if (dp_from_text(Text, ToNul, 0, &Bytes, &Size, nullptr) != 0 ||
            dp_to_text(Bytes, Size, 0, &Back, nullptr) != 0 || std::string(Back) != Text) {
          Wrong[T]++;
        }
        dp_free(Back);
        dp_free(Bytes);
      }
    });
  }
  // All threads must have ended before Wrong is read; the join also makes their writes visible
  // here.
  for (std::thread& Thread : Threads) {
    Thread.join();
  }
  EXPECT_EQ(Wrong, std::vector<int>(8, 0));
}

// The expected version is a macro that this file does not define, so the build has to supply it.
TEST(ApiVersion, IsTheProjectVersion) { EXPECT_STREQ(dp_version(), DEVICEPATH_TEST_VERSION); }

}  // namespace
