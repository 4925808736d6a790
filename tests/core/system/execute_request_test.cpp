/*
 * Checks how a bracketed request such as [FileOpen("x")] is read into a command and how paths are
 * written into such requests. DoExecuteMacro is tested on whole requests, MatchMacro on the text
 * inside the brackets, and the last test sends paths through both directions, so that writer and
 * reader keep the same quoting rule.
 */
#include "core/system/execute_request.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct RequestRow {
  const char* name;
  QString request;
  // nullopt means that the request must be refused as a whole.
  std::optional<TCommand> expected;
};
PICROVA_PRINT_ROW_BY_NAME(RequestRow)

class ExecuteRequestTable : public ::testing::TestWithParam<RequestRow> {};

TEST_P(ExecuteRequestTable, Parses)
{
  const RequestRow& row = GetParam();
  const std::optional<TCommand> got = DoExecuteMacro(row.request);
  // Must be an ASSERT: the lines below read row.expected, which holds nothing when the request
  // should be refused.
  ASSERT_EQ(got.has_value(), row.expected.has_value());
  if (got) {
    EXPECT_EQ(got->Cmd, row.expected->Cmd);
    EXPECT_EQ(got->Tag, 0);
    EXPECT_EQ(got->Info, row.expected->Info);
  }
}

// Only the first line counts, trimmed at both ends, and it must stand in brackets; blanks just
// inside them are kept, so "[ quit]" matches no name. Names are compared without case and as
// prefixes. Without parentheses right after the name, the whole inner text becomes the argument:
// "[fileopenx]" gives "fileopenx".
const std::vector<RequestRow> kRequests = {
    {"ShellFileOpen", R"([FileOpen("/home/me/My Photos/a.jpg")])",
     TCommand{cmd_FileOpen, 0, "/home/me/My Photos/a.jpg"}},
    {"LowerCaseWithoutQuotes", "[fileopen(/tmp/a.jpg)]", TCommand{cmd_FileOpen, 0, "/tmp/a.jpg"}},
    {"FolderOpen", R"([FolderOpen("/srv/Fotos")])", TCommand{cmd_FolderOpen, 0, "/srv/Fotos"}},
    {"FolderOpenIsNotFileOpen", "[FOLDEROPEN(x)]", TCommand{cmd_FolderOpen, 0, "x"}},
    {"PasteTakesTheInnerText", "[paste]", TCommand{cmd_Paste, 0, "paste"}},
    {"QuitUpperCase", "[QUIT]", TCommand{cmd_QuitApp, 0, "QUIT"}},
    {"NamePrefixIsEnough", "[fileopenx]", TCommand{cmd_FileOpen, 0, "fileopenx"}},
    {"NoParenthesesRightAfterName", R"([FileOpen "x"])", TCommand{cmd_FileOpen, 0, R"(FileOpen "x")"}},
    {"DoubledQuoteStandsForOne", R"([FileOpen("/a ""b"".jpg")])",
     TCommand{cmd_FileOpen, 0, R"(/a "b".jpg)"}},
    {"UnbalancedQuoteKept", R"([FileOpen("x)])", TCommand{cmd_FileOpen, 0, R"("x)"}},
    {"EmptyArgument", "[FolderOpen()]", TCommand{cmd_FolderOpen, 0, ""}},
    {"BlanksAndControlsTrimmed", "  \t[quit]\x01 ", TCommand{cmd_QuitApp, 0, "quit"}},
    {"BlanksInsideBracketsKept", "[ quit]", std::nullopt},
    {"OnlyTheFirstLine", "[FileOpen(a)]\r\n[quit]", TCommand{cmd_FileOpen, 0, "a"}},
    {"SecondLineNeverUsed", "\n[quit]", std::nullopt},
    {"WithoutBrackets", "FileOpen(C:\\a.jpg)", std::nullopt},
    {"OpenBracketOnly", "[FileOpen(a)", std::nullopt},
    {"UnknownMacro", "[restore]", std::nullopt},
    {"EmptyBrackets", "[]", std::nullopt},
    {"OneBracket", "[", std::nullopt},
    {"Empty", "", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Requests, ExecuteRequestTable, ::testing::ValuesIn(kRequests),
                         [](const auto& info) { return std::string(info.param.name); });

struct MatchRow {
  const char* name;
  QString inner;
  QString macro;
  bool matches;
  // Read only when matches is true; otherwise the caller's text must stay as it was.
  QString argument;
};
PICROVA_PRINT_ROW_BY_NAME(MatchRow)

class MatchMacroTable : public ::testing::TestWithParam<MatchRow> {};

TEST_P(MatchMacroTable, Matches)
{
  const MatchRow& row = GetParam();
  QString argument = "untouched";
  EXPECT_EQ(MatchMacro(row.inner, row.macro, argument), row.matches);
  EXPECT_EQ(argument, row.matches ? row.argument : QString("untouched"));
}

// Quotes are removed only as a pair, so a lone one stays in the argument. Without the closing
// parenthesis "FileOpen(a" still matches, but the whole text is returned instead of "a".
const std::vector<MatchRow> kMatches = {
    {"QuotedArgument", R"(FileOpen("a b"))", "fileopen", true, "a b"},
    {"BareArgument", "FileOpen(a b)", "fileopen", true, "a b"},
    {"NoArgument", "quit", "quit", true, "quit"},
    {"ClosingParenthesisMissing", "FileOpen(a", "fileopen", true, "FileOpen(a"},
    {"OtherName", "paste", "quit", false, ""},
    {"NameLongerThanText", "file", "fileopen", false, ""},
    {"LoneQuote", R"(FileOpen("))", "fileopen", true, R"(")"},
};
INSTANTIATE_TEST_SUITE_P(Macros, MatchMacroTable, ::testing::ValuesIn(kMatches),
                         [](const auto& info) { return std::string(info.param.name); });

// The paths hold what the request syntax itself uses: quotes, parentheses and blanks. Each quote
// is doubled when written and halved when read, so /a"b travels as /a""b and comes back unchanged.
TEST(ExecuteRequest, ForwardedRequestsGiveThePathBack)
{
  for (const QString& path : {QString("/home/me/a.jpg"), QString(R"(/tmp/say "cheese".jpg)"),
                             QString("/tmp/\"\""), QString("/tmp/(x)"), QString("/tmp/ü €")}) {
    const std::optional<TCommand> file = DoExecuteMacro(FileOpenRequest(path));
    ASSERT_TRUE(file) << path.toStdString();
    EXPECT_EQ(file->Cmd, cmd_FileOpen);
    EXPECT_EQ(file->Info, path);
    const std::optional<TCommand> folder = DoExecuteMacro(FolderOpenRequest(path));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->Cmd, cmd_FolderOpen);
    EXPECT_EQ(folder->Info, path);
  }
  EXPECT_EQ(FileOpenRequest(R"(/a"b)"), R"([FileOpen("/a""b")])");
}

}  // namespace
