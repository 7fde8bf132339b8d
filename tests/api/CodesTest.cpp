// The codes of the header's table, call by call: a NULL pointer, zero length, too
// large, malformed, bad encoding and no memory give the same code and fault in every
// function that can meet them.
#include <errno.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "include/devicepath/devicepath.h"
#include "tests/support/TestSupport.h"

namespace {

// What one call is given: its input (text or bytes), their size, a null result pointer.
struct Given {
  const void* Input;
  size_t Size;
  unsigned Flags;
  bool NullResult;
};

struct Outcome {
  int Code;
  int Fault;
};

// Every function, run on what it is given; its result freed.
struct Function {
  const char* Name;
  std::function<Outcome(const Given&)> Run;
};

Outcome Finish(int Code, const dp_error& Error, void* Result) {
  EXPECT_EQ(Code, Error.code);
  EXPECT_NE(Error.message, nullptr);
  if (Code != 0) {
    EXPECT_EQ(Result, nullptr) << "an output set on failure";
  }
  dp_free(Result);
  return {Code, Error.fault};
}

Outcome FromTextCall(const Given& G, int Variant) {
  uint8_t* Path = nullptr;
  size_t Size = 0;
  dp_error Error;
  dp_error_detail* Detail = nullptr;
  const char* Text = (const char*)G.Input;
  uint8_t** Out = G.NullResult ? nullptr : &Path;
  int Code = Variant == 0   ? dp_from_text(Text, G.Size, G.Flags, Out, &Size, &Error)
             : Variant == 1 ? dp_node_from_text(Text, G.Size, G.Flags, Out, &Size, &Error)
             : Variant == 2 ? dp_from_text_detailed(Text, G.Size, G.Flags, Out, &Size, &Error, &Detail)
                            : dp_node_from_text_detailed(Text, G.Size, G.Flags, Out, &Size, &Error, &Detail);
  if (Variant >= 2) {
    // The detail repeats the record's code, fault and offset.
    if (Code == 0) {
      EXPECT_EQ(Detail, nullptr);
    } else if (Detail != nullptr) {
      EXPECT_EQ(Detail->code, Code);
      EXPECT_EQ(Detail->fault, Error.fault);
      EXPECT_EQ(Detail->offset, Error.offset);
      EXPECT_NE(Detail->message, nullptr);
    } else {
      ADD_FAILURE() << "no detail for a failure";
    }
    dp_free(Detail);
  }
  return Finish(Code, Error, Path);
}

const Function Functions[] = {
    {"dp_from_text", [](const Given& G) { return FromTextCall(G, 0); }},
    {"dp_node_from_text", [](const Given& G) { return FromTextCall(G, 1); }},
    {"dp_from_text_detailed", [](const Given& G) { return FromTextCall(G, 2); }},
    {"dp_node_from_text_detailed", [](const Given& G) { return FromTextCall(G, 3); }},
    {"dp_to_text",
     [](const Given& G) {
       char* Text = nullptr;
       dp_error Error;
       int Code = dp_to_text((const uint8_t*)G.Input, G.Size, G.Flags, G.NullResult ? nullptr : &Text, &Error);
       return Finish(Code, Error, Text);
     }},
    {"dp_node_to_text",
     [](const Given& G) {
       char* Text = nullptr;
       dp_error Error;
       int Code = dp_node_to_text((const uint8_t*)G.Input, G.Size, G.Flags, G.NullResult ? nullptr : &Text, &Error);
       return Finish(Code, Error, Text);
     }},
    {"dp_path_node",
     [](const Given& G) {
       dp_node* Node = nullptr;
       dp_error Error;
       int Code = dp_path_node((const uint8_t*)G.Input, G.Size, 0, G.Flags, G.NullResult ? nullptr : &Node, &Error);
       return Finish(Code, Error, Node);
     }},
    {"dp_load_option_parse",
     [](const Given& G) {
       dp_load_option* Option = nullptr;
       dp_error Error;
       int Code =
           dp_load_option_parse((const uint8_t*)G.Input, G.Size, G.Flags, G.NullResult ? nullptr : &Option, &Error);
       return Finish(Code, Error, Option);
     }},
    // The input is both paths, the second NULL for a null result; the match takes no flags.
    {"dp_same_target",
     [](const Given& G) {
       dp_error Error;
       if (G.Flags != 0) {
         return Outcome{-EINVAL, DP_FAULT_INVALID_ARGUMENT};
       }
       const uint8_t* Path = (const uint8_t*)G.Input;
       int Code = dp_same_target(Path, G.Size, G.NullResult ? nullptr : Path, G.Size, &Error);
       EXPECT_EQ(Code < 0 ? Code : 0, Error.code);
       EXPECT_NE(Error.message, nullptr);
       return Outcome{Code < 0 ? Code : 0, Error.fault};
     }},
    // The list is the input here; build takes no flags.
    {"dp_load_option_build",
     [](const Given& G) {
       uint8_t* Data = nullptr;
       size_t Size = 0;
       dp_error Error;
       if (G.Flags != 0) {
         return Outcome{-EINVAL, DP_FAULT_INVALID_ARGUMENT};
       }
       int Code = dp_load_option_build(1, "x", (const uint8_t*)G.Input, G.Size, nullptr, 0,
                                       G.NullResult ? nullptr : &Data, &Size, &Error);
       return Finish(Code, Error, Data);
     }},
};

const size_t FunctionCount = sizeof Functions / sizeof Functions[0];
const Outcome Success = {0, DP_FAULT_NONE};
const Outcome NotApplicable = {1, -1};

// One row of the table: what each function is given, and what it must answer, in
// Functions' order.
struct Row {
  const char* Name;
  Given Text;   // for the four text readers
  Given Bytes;  // for the byte readers and build's list
  Outcome Want[10];
};

const uint8_t EndNode[] = {0x7F, 0xFF, 0x04, 0x00};
const uint8_t PciNode[] = {0x01, 0x01, 0x06, 0x00, 0x02, 0x1F, 0x7F, 0xFF, 0x04, 0x00};
const uint8_t ShortNode[] = {0x01, 0x01, 0x03, 0x00, 0x7F, 0xFF, 0x04, 0x00};
const uint8_t LoneSurrogate[] = {0x04, 0x04, 0x08, 0x00, 0x00, 0xD8, 0x00, 0x00, 0x7F, 0xFF, 0x04, 0x00};
std::vector<uint8_t> LongList(0x10000, 0);

const Outcome Null = {-EINVAL, DP_FAULT_INVALID_ARGUMENT};
const Outcome Malformed = {-EBADMSG, -1};  // its fault is the input's own, checked apart

const Row Rows[] = {
    {"NullInput",
     {nullptr, 0, 0, false},
     {nullptr, 0, 0, false},
     {Null, Null, Null, Null, Null, Null, Null, Null, Null, Null}},
    {"NullInputWithLength",
     {nullptr, 4, 0, false},
     {nullptr, 4, 0, false},
     {Null, Null, Null, Null, Null, Null, Null, Null, Null, Null}},
    {"NullResult",
     {"Pci(0x0,0x0)", 12, 0, true},
     {PciNode, sizeof PciNode, 0, true},
     {Null, Null, Null, Null, Null, Null, Null, Null, Null, Null}},
    {"UnknownFlag",
     {"Pci(0x0,0x0)", 12, 0x100, false},
     {PciNode, sizeof PciNode, 0x100, false},
     {Null, Null, Null, Null, Null, Null, Null, Null, Null, Null}},
    {"ZeroLength",
     {"", 0, 0, false},
     {EndNode, 0, 0, false},
     {Success,
      {-EBADMSG, DP_FAULT_EMPTY_NODE},
      Success,
      {-EBADMSG, DP_FAULT_EMPTY_NODE},
      {-EBADMSG, DP_FAULT_NO_END_NODE},
      {-EBADMSG, DP_FAULT_LENGTH_PAST_END},
      {-EBADMSG, DP_FAULT_NO_END_NODE},
      {-EBADMSG, DP_FAULT_OPTION_TRUNCATED},
      {-EBADMSG, DP_FAULT_NO_END_NODE},
      {-EBADMSG, DP_FAULT_PATH_LIST_EMPTY}}},
    // No byte past the first is read: the size is refused before.
    {"TooLarge",
     {"x", SIZE_MAX / 2, 0, false},
     {LongList.data(), LongList.size(), 0, false},
     {{-E2BIG, DP_FAULT_TOO_LARGE},
      {-E2BIG, DP_FAULT_TOO_LARGE},
      {-E2BIG, DP_FAULT_TOO_LARGE},
      {-E2BIG, DP_FAULT_TOO_LARGE},
      NotApplicable,
      NotApplicable,
      NotApplicable,
      NotApplicable,
      NotApplicable,
      {-E2BIG, DP_FAULT_TOO_LARGE}}},
    {"Malformed",
     {"Pci(0x0", 7, 0, false},
     {ShortNode, sizeof ShortNode, 0, false},
     {Malformed, Malformed, Malformed, Malformed, Malformed, Malformed, Malformed, Malformed, Malformed, Malformed}},
    {"NotUtf",
     {"\\\xC3", 2, 0, false},
     {LoneSurrogate, sizeof LoneSurrogate, 0, false},
     {{-EILSEQ, DP_FAULT_INVALID_UTF8},
      {-EILSEQ, DP_FAULT_INVALID_UTF8},
      {-EILSEQ, DP_FAULT_INVALID_UTF8},
      {-EILSEQ, DP_FAULT_INVALID_UTF8},
      {-EILSEQ, DP_FAULT_INVALID_UTF16},
      NotApplicable,
      {-EILSEQ, DP_FAULT_INVALID_UTF16},
      NotApplicable,
      NotApplicable,
      NotApplicable}},
    {"NulInsideTheLength",
     {"\\a\0b", 4, 0, false},
     {nullptr, 0, 0, false},
     {{-EINVAL, DP_FAULT_NUL_IN_TEXT},
      {-EINVAL, DP_FAULT_NUL_IN_TEXT},
      {-EINVAL, DP_FAULT_NUL_IN_TEXT},
      {-EINVAL, DP_FAULT_NUL_IN_TEXT},
      NotApplicable,
      NotApplicable,
      NotApplicable,
      NotApplicable,
      NotApplicable,
      NotApplicable}},
};

class Codes : public PoolTest, public ::testing::WithParamInterface<Row> {};

TEST_P(Codes, AreTheTablesInEveryFunction) {
  const Row& R = GetParam();
  for (size_t F = 0; F < FunctionCount; F++) {
    const Outcome& Want = R.Want[F];
    if (Want.Code == NotApplicable.Code) {
      continue;
    }
    SCOPED_TRACE(Functions[F].Name);
    Outcome Got = Functions[F].Run(F < 4 ? R.Text : R.Bytes);
    EXPECT_EQ(Got.Code, Want.Code);
    if (Want.Fault != -1) {
      EXPECT_EQ(Got.Fault, Want.Fault);
    } else {
      EXPECT_NE(Got.Fault, DP_FAULT_NONE);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Api, Codes, ::testing::ValuesIn(Rows),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The table is written twice, in the header and in devicepath(3): each names every
// code and fault the rows above expect, so neither can drop one the calls give.
std::string SourceFile(const char* Name) {
  std::ifstream In(std::string(PROJECT_SOURCE_DIR) + "/" + Name);
  std::stringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

TEST(ApiCodes, TableIsInTheHeaderAndTheManual) {
  const struct {
    int Value;
    const char* Name;
  } Names[] = {{-EINVAL, "EINVAL"},
               {-EBADMSG, "EBADMSG"},
               {-E2BIG, "E2BIG"},
               {-EILSEQ, "EILSEQ"},
               {-ENOMEM, "ENOMEM"},
               {DP_FAULT_INVALID_ARGUMENT, "DP_FAULT_INVALID_ARGUMENT"},
               {DP_FAULT_EMPTY_NODE, "DP_FAULT_EMPTY_NODE"},
               {DP_FAULT_NO_END_NODE, "DP_FAULT_NO_END_NODE"},
               {DP_FAULT_LENGTH_PAST_END, "DP_FAULT_LENGTH_PAST_END"},
               {DP_FAULT_OPTION_TRUNCATED, "DP_FAULT_OPTION_TRUNCATED"},
               {DP_FAULT_PATH_LIST_EMPTY, "DP_FAULT_PATH_LIST_EMPTY"},
               {DP_FAULT_TOO_LARGE, "DP_FAULT_TOO_LARGE"},
               {DP_FAULT_INVALID_UTF8, "DP_FAULT_INVALID_UTF8"},
               {DP_FAULT_INVALID_UTF16, "DP_FAULT_INVALID_UTF16"},
               {DP_FAULT_NUL_IN_TEXT, "DP_FAULT_NUL_IN_TEXT"},
               {DP_FAULT_OUT_OF_MEMORY, "DP_FAULT_OUT_OF_MEMORY"}};
  auto NameOf = [&](int Value, bool IsCode) -> const char* {
    for (const auto& N : Names) {
      if (N.Value == Value && (N.Name[0] == 'E') == IsCode) {
        return N.Name;
      }
    }
    return nullptr;
  };
  for (const char* File : {"include/devicepath/devicepath.h", "packaging/devicepath.3.in"}) {
    SCOPED_TRACE(File);
    std::string Text = SourceFile(File);
    size_t Start = Text.find("zero length");
    ASSERT_NE(Start, std::string::npos) << "no table of codes";
    // The table: from the row before "zero length" to the row of memory running out.
    size_t End = Text.find("OUT_OF_MEMORY", Start);
    ASSERT_NE(End, std::string::npos);
    std::string Table = Text.substr(Start > 400 ? Start - 400 : 0, End + 20 - (Start > 400 ? Start - 400 : 0));
    std::vector<Outcome> Wanted = {{-ENOMEM, DP_FAULT_OUT_OF_MEMORY}};
    for (const Row& R : Rows) {
      Wanted.insert(Wanted.end(), R.Want, R.Want + FunctionCount);
    }
    for (const Outcome& W : Wanted) {
      if (W.Code == NotApplicable.Code || W.Code == 0) {
        continue;
      }
      const char* Code = NameOf(W.Code, true);
      ASSERT_NE(Code, nullptr) << W.Code;
      EXPECT_NE(Table.find(Code), std::string::npos) << Code;
      if (W.Fault != -1) {
        const char* Fault = NameOf(W.Fault, false);
        ASSERT_NE(Fault, nullptr) << W.Fault;
        EXPECT_NE(Table.find(Fault), std::string::npos) << Fault;
      }
    }
  }
}

// A single path shorter than its list is no path list: the text reader's size limit is
// the only -E2BIG a path gives, and the offset of each is 0.
TEST_F(PoolTest, TooLargeSaysWhereNothingWasRead) {
  uint8_t* Path = nullptr;
  size_t Size = 0;
  dp_error Error;
  EXPECT_EQ(dp_from_text("x", SIZE_MAX - 1, 0, &Path, &Size, &Error), -E2BIG);
  EXPECT_EQ(Error.offset, 0u);
  EXPECT_EQ(Path, nullptr);
}

// Memory running out is -ENOMEM in the new functions too, with nothing out and
// nothing held (the accounting pool sees every block).
TEST(ApiAllocation, NewFunctionsGiveOutOfMemory) {
  SweepAllocationFailures([&] {
    uint8_t* Bytes = nullptr;
    size_t Size = 0;
    dp_error Error;
    dp_error_detail* Detail = nullptr;
    int Code =
        dp_from_text_detailed("PciRoot(0x0)/HD(1,GPT,zz,0x800,0x1)", (size_t)-1, 0, &Bytes, &Size, &Error, &Detail);
    EXPECT_NE(Code, 0);
    EXPECT_EQ(Bytes, nullptr);
    if (!HostPoolFailureHit()) {
      EXPECT_EQ(Code, -EBADMSG);
      ASSERT_NE(Detail, nullptr);
      EXPECT_EQ(Detail->parameter, 3u);
    } else if (Code == -ENOMEM) {
      EXPECT_EQ(Error.fault, DP_FAULT_OUT_OF_MEMORY);
    }
    dp_free(Detail);
  });
  const uint8_t Path[] = {0x04, 0x04, 0x0A, 0x00, 0x5C, 0x00, 0x78, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0x04, 0x00};
  SweepAllocationFailures([&] {
    dp_node* Node = nullptr;
    dp_error Error;
    int Code = dp_path_node(Path, sizeof Path, 0, 0, &Node, &Error);
    if (HostPoolFailureHit()) {
      EXPECT_EQ(Code, -ENOMEM);
      EXPECT_EQ(Error.fault, DP_FAULT_OUT_OF_MEMORY);
      EXPECT_EQ(Node, nullptr);
    } else {
      ASSERT_EQ(Code, 0) << Error.message;
      EXPECT_STREQ(Node->text, "\\x");
    }
    dp_free(Node);
  });
}

}  // namespace
