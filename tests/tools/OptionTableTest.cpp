// The option table against what people read: each command's --help, the bash
// completion's offers and the manual's option list name exactly the options the table
// gives that command.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/tools/ToolRun.h"
#include "tools/boot/CommandLine.h"

namespace {

using Names = std::set<std::string>;

// The options the table gives the commands of Bits.
Names TableOptions(unsigned Bits) {
  Names Out;
  for (size_t I = 0; I < OptionCount; I++) {
    if (OptionTable[I].Commands & Bits) {
      Out.insert(OptionTable[I].Name);
    }
  }
  return Out;
}

unsigned BitOf(const std::string& Command) {
  for (size_t I = 0; I < CommandNameCount; I++) {
    if (Command == CommandNames[I].Name) {
      return CommandNames[I].Bit;
    }
  }
  ADD_FAILURE() << "no command " << Command;
  return 0;
}

// Every "--" followed by a lower-case letter and then letters and '-', as it stands.
Names OptionsIn(const std::string& Text) {
  Names Out;
  for (size_t At = Text.find("--"); At != std::string::npos; At = Text.find("--", At + 1)) {
    size_t End = At + 2;
    if (End >= Text.size() || Text[End] < 'a' || Text[End] > 'z') {
      continue;
    }
    while (End < Text.size() && ((Text[End] >= 'a' && Text[End] <= 'z') || Text[End] == '-')) {
      End++;
    }
    Out.insert(Text.substr(At, End - At));
    At = End - 1;
  }
  return Out;
}

// Text with every Old replaced by New.
std::string ReplaceAll(std::string Text, const std::string& Old, const std::string& New) {
  for (size_t At = Text.find(Old); At != std::string::npos; At = Text.find(Old, At + New.size())) {
    Text.replace(At, Old.size(), New);
  }
  return Text;
}

std::string FileText(const std::string& Path) {
  std::ifstream In(Path);
  std::stringstream Text;
  Text << In.rdbuf();
  return Text.str();
}

// The manual's section Name, from its .SH line to the next one; "" when there is none.
std::string ManualSection(const std::string& Name) {
  std::string Manual = FileText(DEVPATH_MANUAL);
  size_t Start = Manual.find("\n.SH " + Name + "\n");
  if (Start == std::string::npos) {
    return "";
  }
  size_t End = Manual.find("\n.SH ", Start + 1);
  return Manual.substr(Start, End - Start);
}

TEST(OptionTable, EveryRowIsWholeAndOnce) {
  Names Seen;
  for (size_t I = 0; I < OptionCount; I++) {
    const OptionRow& Row = OptionTable[I];
    SCOPED_TRACE(Row.Name);
    EXPECT_TRUE(Seen.insert(Row.Name).second);
    EXPECT_TRUE((Row.Flag != nullptr) != (Row.Value != nullptr && Row.Seen != nullptr));
    EXPECT_NE(Row.Commands, 0u);
    EXPECT_NE(std::string(Row.Help), "");
    // A writing option goes with the commands that change the variables, and no listing.
    if (Row.Writes) {
      EXPECT_NE(Row.Commands & CommandBootChanges, 0u);
      EXPECT_EQ(Row.Commands & (CommandBootList | CommandVar), 0u);
    }
  }
}

// A command's help names each of its options, and no other (--help aside).
TEST(OptionTable, EachCommandsHelpNamesItsOptions) {
  const std::pair<const char*, unsigned> Commands[] = {
      {"parse", CommandParse}, {"print", CommandPrint}, {"explain", CommandExplain},
      {"canon", CommandCanon}, {"boot", CommandBoot},   {"var", CommandVar},
  };
  for (const auto& [Command, Bits] : Commands) {
    SCOPED_TRACE(Command);
    ToolResult Help = RunTool({Command, "--help"});
    ASSERT_EQ(Help.Exit, 0);
    Names Named = OptionsIn(Help.Out);
    Named.erase("--help");
    EXPECT_EQ(Named, TableOptions(Bits));
  }
}

// The command a usage line is for, from the words after "devpath" ("boot add"); "" for
// one of no single command (COMMAND, --help).
std::string UsageCommand(const std::string& Words) {
  std::istringstream In(Words);
  std::string First;
  std::string Second;
  In >> First >> Second;
  if (First.empty() || First[0] == '-' || First[0] == '[') {
    return "";
  }
  for (size_t I = 0; I < CommandNameCount; I++) {
    if (First + " " + Second == CommandNames[I].Name) {
      return CommandNames[I].Name;
    }
  }
  return Second == "COMMAND" ? "" : First;
}

// The usage lines at the head of each help, by command (a line that runs on belongs to
// the one above it): together they name each option the table gives the command, and
// no other.
TEST(OptionTable, EachHelpsUsageLinesNameTheCommandsOptions) {
  std::map<std::string, Names> Listed;
  for (const char* Command : {"parse", "print", "explain", "canon", "boot", "var", "vars"}) {
    ToolResult Help = RunTool({Command, "--help"});
    ASSERT_EQ(Help.Exit, 0) << Command;
    std::istringstream Lines(Help.Out.substr(0, Help.Out.find("\n\n")));
    std::string Current;
    for (std::string Line; std::getline(Lines, Line);) {
      size_t At = Line.find("devpath ");
      if (At != std::string::npos && Line.find_first_not_of(' ', Line.rfind("usage:", 0) == 0 ? 6 : 0) == At) {
        Current = UsageCommand(Line.substr(At + 8));
      }
      if (!Current.empty()) {
        Names Given = OptionsIn(Line);
        Listed[Current].insert(Given.begin(), Given.end());
      }
    }
  }
  std::map<std::string, Names> Table;
  for (const char* Command : {"parse", "print", "explain", "canon", "boot", "var", "vars", "vars rm"}) {
    Table[Command] = TableOptions(BitOf(Command));
  }
  EXPECT_EQ(Listed, Table);
}

// The manual's SYNOPSIS, one form of a command to each ".br", and the sentences there
// that say what each boot command, or each that changes the variables, takes as well:
// for every command of the table, together they name its options and no other.
TEST(OptionTable, TheManualsSynopsisNamesEachCommandsOptions) {
  std::string Synopsis = ReplaceAll(ManualSection("SYNOPSIS"), "\\-", "-");
  ASSERT_NE(Synopsis, "");
  std::map<std::string, Names> Listed;
  Names ForBoot;
  Names ForChanges;
  for (size_t From = Synopsis.find('\n', 1) + 1; From < Synopsis.size();) {
    size_t To = std::min(Synopsis.find("\n.br\n", From), Synopsis.size());
    std::string Form = Synopsis.substr(From, To - From);
    From = To + 5;
    Names Given = OptionsIn(Form);
    std::string Head = Form.substr(0, Form.find('\n'));
    if (Head.rfind("Each boot command that changes", 0) == 0) {
      ForChanges.insert(Given.begin(), Given.end());
      continue;
    }
    if (Head.rfind("Each boot command", 0) == 0) {
      ForBoot.insert(Given.begin(), Given.end());
      continue;
    }
    ASSERT_EQ(Head.rfind(".B devpath", 0), 0u) << Form;
    std::vector<std::string> Commands = {UsageCommand(Head.substr(10))};
    size_t Braces = Form.find("\n.RB { ");
    if (Commands[0] == "boot" && Braces != std::string::npos) {
      // ".B devpath boot" over ".RB { rm | enable | disable }": each of those.
      std::istringstream Words(Form.substr(Braces + 7, Form.find('}', Braces) - Braces - 7));
      Commands.clear();
      for (std::string Word; Words >> Word;) {
        if (Word != "|") {
          Commands.push_back("boot " + Word);
        }
      }
    }
    for (const std::string& Command : Commands) {
      if (!Command.empty()) {
        Listed[Command].insert(Given.begin(), Given.end());
      }
    }
  }
  std::map<std::string, Names> Table;
  for (size_t I = 0; I < CommandNameCount; I++) {
    Names& Shown = Listed[CommandNames[I].Name];
    if (CommandNames[I].Bit & CommandBoot) {
      Shown.insert(ForBoot.begin(), ForBoot.end());
    }
    if (CommandNames[I].Bit & CommandBootChanges) {
      Shown.insert(ForChanges.begin(), ForChanges.end());
    }
    Table[CommandNames[I].Name] = TableOptions(CommandNames[I].Bit);
  }
  EXPECT_EQ(Listed, Table);
}

// What bash offers after "devpath COMMAND --", for each command of the table.
TEST(OptionTable, TheBashCompletionOffersEachCommandsOptions) {
  const std::string Completion = PROJECT_SOURCE_DIR "/packaging/devpath.bash-completion";
  for (size_t I = 0; I < CommandNameCount; I++) {
    std::string Command = CommandNames[I].Name;
    SCOPED_TRACE(Command);
    std::string Script = "source '" + Completion + "'; COMP_WORDS=(devpath " + Command +
                         " --); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _devpath; printf '%s\\n' \"${COMPREPLY[@]}\"";
    FILE* Pipe = popen(("bash -c '" + ReplaceAll(Script, "'", "'\\''") + "'").c_str(), "r");
    ASSERT_NE(Pipe, nullptr);
    std::string Out;
    char Buffer[256];
    while (size_t Got = fread(Buffer, 1, sizeof(Buffer), Pipe)) {
      Out.append(Buffer, Got);
    }
    EXPECT_EQ(pclose(Pipe), 0);
    Names Expected = TableOptions(BitOf(Command));
    Expected.insert("--help");
    EXPECT_EQ(OptionsIn(Out), Expected);
  }
}

// The zsh completion's option lists, with the help lines zsh shows: for each command,
// exactly the table's rows.
TEST(OptionTable, TheZshCompletionOffersEachCommandsOptionsWithTheirHelp) {
  std::istringstream File(FileText(PROJECT_SOURCE_DIR "/packaging/devpath.zsh-completion"));
  std::map<std::string, std::set<std::pair<std::string, std::string>>> Listed;
  std::string Command;
  std::string Parent;  // boot or vars, whose commands' branches follow
  for (std::string Line; std::getline(File, Line);) {
    size_t First = Line.find_first_not_of(' ');
    std::string Trimmed = First == std::string::npos ? "" : Line.substr(First);
    size_t Branch = Trimmed.find(") opts=(");
    if (Line == "    boot)" || Line == "    vars)") {
      Parent = Trimmed.substr(0, 4);
    } else if (Branch != std::string::npos && Branch + 8 == Trimmed.size()) {
      std::string Word = Trimmed.substr(0, Branch);
      Command = Parent.empty() ? Word : Word == "*" ? Parent : Parent + " " + Word;
      Listed[Command];
    } else if (!Command.empty() && Trimmed.rfind("'--", 0) == 0) {
      // '--name[help]' and, for an option with a value, :what:action after it.
      size_t Open = Trimmed.find('[');
      size_t Close = Trimmed.rfind(']');
      ASSERT_TRUE(Open != std::string::npos && Close != std::string::npos && Close > Open) << Line;
      Listed[Command].insert(
          {Trimmed.substr(1, Open - 1), ReplaceAll(Trimmed.substr(Open + 1, Close - Open - 1), "'\\''", "'")});
    } else if (Line.find(") ;;") != std::string::npos) {
      Command.clear();
    }
  }
  std::map<std::string, std::set<std::pair<std::string, std::string>>> Table;
  for (size_t I = 0; I < CommandNameCount; I++) {
    auto& Rows = Table[CommandNames[I].Name];
    for (size_t J = 0; J < OptionCount; J++) {
      if (OptionTable[J].Commands & CommandNames[I].Bit) {
        Rows.insert({OptionTable[J].Name, OptionTable[J].Help});
      }
    }
  }
  EXPECT_EQ(Listed, Table);
}

// Each entry of the manual's OPTIONS section says in parentheses which commands take
// it: "(parse, print)", "(boot add)", "(boot commands)" for every command that changes
// the variables.
TEST(OptionTable, TheManualsOptionListNamesEachOptionsCommands) {
  std::string Text = ManualSection("OPTIONS");
  ASSERT_NE(Text, "");
  std::istringstream Section(Text);
  std::map<std::string, unsigned> Listed;
  std::string Current;
  bool Heading = false;
  for (std::string Line; std::getline(Section, Line);) {
    // A heading ".B \-\-name" or ".BI \-\-name ...", then "(command, command)"; a command
    // name may hold a hyphen (firmware-setup).
    std::string Lead = Line.rfind(".B \\-\\-", 0) == 0    ? ".B \\-\\-"
                       : Line.rfind(".BI \\-\\-", 0) == 0 ? ".BI \\-\\-"
                                                          : "";
    std::string Named;
    for (size_t At = Lead.size(); !Lead.empty() && At < Line.size(); At++) {
      if (Line.compare(At, 2, "\\-") == 0) {
        Named += '-';
        At++;
      } else if ((Line[At] >= 'a' && Line[At] <= 'z') || Line[At] == '-') {
        Named += Line[At];
      } else {
        break;
      }
    }
    size_t Close = Line.find(')');
    bool InParentheses = !Line.empty() && Line[0] == '(' && Close != std::string::npos &&
                         Line.find_first_not_of("abcdefghijklmnopqrstuvwxyz-, ", 1) == Close && Close > 1;
    if (Line == ".TP") {
      Heading = true;
    } else if (Heading && !Named.empty()) {
      Current = "--" + Named;
      Heading = false;
      EXPECT_EQ(Listed.count(Current), 0u) << Current << " twice";
      Listed[Current] = 0;
    } else if (!Current.empty() && InParentheses) {
      std::stringstream Words(Line.substr(1, Close - 1));
      for (std::string Word; std::getline(Words, Word, ',');) {
        Word.erase(0, Word.find_first_not_of(' '));
        Word.erase(Word.find_last_not_of(' ') + 1);
        Listed[Current] |= Word == "boot commands" ? CommandBootChanges
                           : Word == "boot"        ? CommandBootList
                                                   : BitOf(Word);
      }
    }
  }
  std::map<std::string, unsigned> Table;
  for (size_t I = 0; I < OptionCount; I++) {
    Table[OptionTable[I].Name] = OptionTable[I].Commands;
  }
  EXPECT_EQ(Listed, Table);
}

}  // namespace
