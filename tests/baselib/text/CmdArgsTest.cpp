#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/text/CmdArgs.h"
#include "tests/support/TestHost.h"

namespace {

std::vector<std::string> ArgsOf(const zkCmdArgs& args) {
    std::vector<std::string> all;
    for (int i = 0; i < args.Argc(); i++) {
        all.emplace_back(args.Argv(i));
    }
    return all;
}

std::vector<std::string> Tokenize(const char* text, bool keepAsStrings = false) {
    return ArgsOf(zkCmdArgs(text, keepAsStrings));
}

using Words = std::vector<std::string>;

TEST(CmdArgs, QuotedTextStaysOneArgument) {
    EXPECT_EQ(Tokenize("map \"my level\" extra"), (Words{"map", "my level", "extra"}));
    EXPECT_EQ(Tokenize("say \"a;b\""), (Words{"say", "a;b"}));
}

TEST(CmdArgs, DashJoinsOnlyTheNumberAfterIt) {
    EXPECT_EQ(Tokenize("give -5"), (Words{"give", "-5"}));
    EXPECT_EQ(Tokenize("give -5", true), (Words{"give", "-5"}));
    EXPECT_EQ(Tokenize("give -1.5 -x"), (Words{"give", "-1.5", "-", "x"}));
    // Without splitting into tokens, signs stay attached to what follows.
    EXPECT_EQ(Tokenize("bind a-b +attack", true), (Words{"bind", "a-b", "+attack"}));
    EXPECT_EQ(Tokenize("bind a-b +attack"), (Words{"bind", "a", "-", "b", "+", "attack"}));
}

TEST(CmdArgs, PathsAndAddressesStayWhole) {
    EXPECT_EQ(Tokenize("exec configs/my.cfg"), (Words{"exec", "configs/my.cfg"}));
    EXPECT_EQ(Tokenize("connect 127.0.0.1:27666"), (Words{"connect", "127.0.0.1:27666"}));
}

TEST(CmdArgs, DollarReadsTheNamedCvar) {
    TestHost().cvarSystem.Set("b", "xyz");
    EXPECT_EQ(Tokenize("set a $b"), (Words{"set", "a", "xyz"}));
    EXPECT_EQ(Tokenize("set a $nothing"), (Words{"set", "a", ""}));
    // A '$' with nothing after it ends the line without an argument.
    EXPECT_EQ(Tokenize("echo $"), (Words{"echo"}));
}

TEST(CmdArgs, DollarWithoutCvarSystemIsUnknown) {
    zkCVarSystem* saved = zkLib::cvarSystem;
    zkLib::cvarSystem = nullptr;
    const Words words = Tokenize("echo $b");
    zkLib::cvarSystem = saved;
    EXPECT_EQ(words, (Words{"echo", "<unknown>"}));
}

TEST(CmdArgs, RemoteTextNeverReadsCvars) {
    TestHost().cvarSystem.Set("rcon_password", "secret");
    zkCmdArgs args;
    args.TokenizeRemoteString("say $rcon_password", false);
    EXPECT_EQ(ArgsOf(args), (Words{"say", "$", "rcon_password"}));
    args.TokenizeRemoteString("say -5 \"x y\"", false);
    EXPECT_EQ(ArgsOf(args), (Words{"say", "-5", "x y"}));
}

TEST(CmdArgs, NullTextGivesNoArguments) {
    zkCmdArgs args("a b", false);
    args.TokenizeString(nullptr, false);
    EXPECT_EQ(args.Argc(), 0);
}

TEST(CmdArgs, AtMostSixtyFourArguments) {
    std::string line;
    for (int i = 0; i < 70; i++) {
        line += "w" + std::to_string(i) + " ";
    }
    const zkCmdArgs args(line.c_str(), false);
    ASSERT_EQ(args.Argc(), zkCmdArgs::MAX_COMMAND_ARGS);
    EXPECT_STREQ(args.Argv(63), "w63");
}

TEST(CmdArgs, ArgumentThatPassesTheBufferAndAllAfterItAreDropped) {
    const std::string thousand(1000, 'a');
    // 1001 + 1001 bytes fit into 2048; the third long argument does not, and
    // the short one after it is dropped too.
    const std::string line = thousand + " " + thousand + " " + thousand + " x";
    const zkCmdArgs args(line.c_str(), false);
    EXPECT_EQ(args.Argc(), 2);

    // Exactly 2048 bytes with terminators fit.
    const std::string exact = std::string(1023, 'b') + " " + std::string(1023, 'c');
    EXPECT_EQ(zkCmdArgs(exact.c_str(), false).Argc(), 2);
    const std::string over = std::string(1023, 'b') + " " + std::string(1024, 'c');
    EXPECT_EQ(zkCmdArgs(over.c_str(), false).Argc(), 1);
}

TEST(CmdArgs, ArgvOutsideTheArgumentsIsEmpty) {
    const zkCmdArgs args("a b c", false);
    EXPECT_STREQ(args.Argv(5), "");
    EXPECT_STREQ(args.Argv(-1), "");
    int count = 0;
    const char* const* all = args.GetArgs(&count);
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(all[2], "c");
}

TEST(CmdArgs, ArgsJoinsARange) {
    const zkCmdArgs args("echo a b", false);
    EXPECT_STREQ(args.Args(), "a b");
    EXPECT_STREQ(args.Args(2), "b");
    EXPECT_STREQ(args.Args(1, 99), "a b");
    EXPECT_STREQ(args.Args(0, 1), "echo a");
    EXPECT_STREQ(args.Args(3), "");
    EXPECT_STREQ(args.Args(3, -1, true), "\"\"");
}

TEST(CmdArgs, EscapedArgsQuoteEachArgumentAndDoubleBackslashes) {
    zkCmdArgs args;
    args.AppendArg("cmd");
    args.AppendArg("a");
    args.AppendArg("c:\\x");
    EXPECT_STREQ(args.Args(1, -1, true), "\"a\" \"c:\\\\x\"");
}

TEST(CmdArgs, EscapedArgsThatOutgrowTheBufferAreCutAndStillClosed) {
    zkCmdArgs args;
    args.AppendArg("cmd");
    args.AppendArg(std::string(2000, '\\').c_str());
    const std::string joined = args.Args(1, -1, true);
    EXPECT_EQ(joined.size(), static_cast<size_t>(zkCmdArgs::MAX_COMMAND_STRING - 1));
    EXPECT_EQ(joined.front(), '"');
    EXPECT_EQ(joined.back(), '"');
}

TEST(CmdArgs, CopySurvivesItsSource) {
    auto source = std::make_unique<zkCmdArgs>("map \"my level\" extra", false);
    zkCmdArgs copy;
    copy = *source;
    const zkCmdArgs constructed(*source);
    source->TokenizeString("something else entirely", false);
    EXPECT_EQ(ArgsOf(copy), (Words{"map", "my level", "extra"}));
    source.reset();
    EXPECT_EQ(ArgsOf(copy), (Words{"map", "my level", "extra"}));
    EXPECT_EQ(ArgsOf(constructed), (Words{"map", "my level", "extra"}));
    EXPECT_STREQ(copy.Args(), "my level extra");
}

TEST(CmdArgs, AppendArgAddsCopiesAndCutsAtTheBufferEnd) {
    zkCmdArgs args;
    args.AppendArg(nullptr);
    std::string text = "t";
    args.AppendArg(text.c_str());
    text = "changed";
    EXPECT_EQ(ArgsOf(args), (Words{"", "t"}));

    zkCmdArgs full;
    full.AppendArg(std::string(2040, 'x').c_str());
    full.AppendArg("0123456789");
    EXPECT_EQ(full.Argc(), 2);
    EXPECT_STREQ(full.Argv(1), "012345");
    full.AppendArg("more");
    EXPECT_EQ(full.Argc(), 2) << "a full buffer ignores further arguments";
}

TEST(CmdArgs, AppendArgStopsAtSixtyFour) {
    zkCmdArgs args;
    for (int i = 0; i < 70; i++) {
        args.AppendArg("a");
    }
    EXPECT_EQ(args.Argc(), zkCmdArgs::MAX_COMMAND_ARGS);
}

std::vector<std::string> completions;

void Collect(const char* text) {
    completions.emplace_back(text);
}

TEST(CmdArgs, BooleanCompletionOffersBothValues) {
    completions.clear();
    BooleanArgCompletion(zkCmdArgs("v", false), Collect);
    EXPECT_EQ(completions, (Words{"v 0", "v 1"}));
}

}  // namespace
