// The host expression language: results of good expressions, errors of bad ones.
#include "host/AutomationError.h"
#include "hostdb/HostFixture.h"
#include "support/Clock.h"

namespace hostdb::test {
namespace {

using host::Variant;

class ExpressionTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        SetCompanyData(*app_, "Name", "Muster GmbH");
        SetCompanyData(*app_, "IBAN", "DE02120300000000202051");
        SetCompanyData(*app_, "SWIFTBIC", "");
        AddEntry("Müller \"Bau\"", "L", "2024-03-05", "e");
        auto t = Table("KMDTA_Lastschriften");
        t->GetFields().Item("BETRAG").SetValue("12,5");
        t->Write();
    }

    kmdta::test::FixedClock clock_;
};

struct Good {
    const char* expression;
    const char* text;  // the result as text (German locale)
};

TEST_P(ExpressionTest, GoodExpressions) {
    static const Good kCases[] = {
        {"\"a\" & \"b\"", "ab"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 / 2", "3,5"},
        {"-2.5 + 1", "-1,5"},
        {"\"ab\" + \"cd\"", "abcd"},
        {"1 & 2", "12"},
        {"\"abc\" = \"ABC\"", "Wahr"},
        {"\"abc\" < \"abd\"", "Wahr"},
        {"2 <> 2", "Falsch"},
        {"\"10\" > 9", "Wahr"},
        {"3 >= 3 AND NOT 1 > 2", "Wahr"},
        {"1 > 2 OR 2 > 1", "Wahr"},
        {"not true", "Falsch"},
        {"#2024-03-05#", "05.03.2024"},
        {"#05.03.2024# + 1", "06.03.2024"},
        {"#2024-03-05# = \"05.03.2024\"", "Wahr"},
        {"#2024-03-06# - #2024-03-05#", "1"},
        {"Format(#2024-03-05 14:07:09#, \"dd.mm.yyyy hh:mm:ss\")", "05.03.2024 14:07:09"},
        {"Format(1234.5, \"#,##0.00\")", "1.234,50"},
        {"Format(KMDTA_Lastschriften->BETRAG, \"0.00\")", "12,50"},
        {"Trim(\"  x  \") & \"|\"", "x|"},
        {"Upper(\"straße ä\")", "STRAßE Ä"},
        {"lower(\"ÄÖÜ\")", "äöü"},
        {"Left(\"Müller\", 2)", "Mü"},
        {"Right(\"Müller\", 3)", "ler"},
        {"Mid(\"Müller\", 2, 3)", "üll"},
        {"Mid(\"Müller\", 4)", "ler"},
        {"Len(\"Müller\")", "6"},
        {"Str(2.5)", "2,5"},
        {"Val(\"12,5 EUR\") * 2", "25"},
        {"Val(\"x\")", "0"},
        {"IIf(1 > 2, 1 / 0, \"no\")", "no"},
        {"Year(#2024-03-05#)", "2024"},
        {"KMDTA_Lastschriften->ZAHLER", "Müller \"Bau\""},
        {"kmdta_lastschriften->zahler & \"!\"", "Müller \"Bau\"!"},
        {"KMDTA_Lastschriften->BETRAG", "12,50"},
        {"KMDTA_Lastschriften->BETRAG * 2", "25,00"},
        {"KMDTA_Lastschriften->BETRAG = 12.5", "Wahr"},
        {"KMDTA_Lastschriften->Lastschriftfolge = \"E\"", "Wahr"},
        {"KMDTA_Lastschriften->Ausfuehrungsdatum = #2024-03-05#", "Wahr"},
        {"KMDTA_Lastschriften->Unterschrift = \"\"", "Wahr"},
        {"AbsenderName()", "Muster GmbH"},
        {"absenderiban()", "DE02120300000000202051"},
        {"AbsenderSWIFTBIC()", ""},
    };
    for (const auto& c : kCases) {
        try {
            EXPECT_EQ(Eval(c.expression).ToText(), c.text) << c.expression;
        } catch (const host::AutomationError& e) {
            ADD_FAILURE() << c.expression << ": " << e.description();
        }
    }
    // Today and now: those of the clock.
    EXPECT_EQ(Eval("Date()"), Variant(host::Date::FromParts(2024, 3, 5)));
    EXPECT_EQ(Eval("Now()"), Variant(host::Date::FromParts(2024, 3, 5, 14, 7, 9)));
}

struct Bad {
    const char* expression;
    std::int32_t number;
    const char* mentions;  // part of the description
};

TEST_P(ExpressionTest, BadExpressionsFailToCompileWithAClearError) {
    static const Bad kCases[] = {
        {"", host::err::SyntaxError, "leer"},
        {"1 +", host::err::SyntaxError, "Position 4"},
        {"(1 + 2", host::err::SyntaxError, "')'"},
        {"\"open", host::err::SyntaxError, "Anführungszeichen"},
        {"#2024-13-45#", host::err::SyntaxError, "Datum"},
        {"1 2", host::err::SyntaxError, "'2'"},
        {"a ; b", host::err::SyntaxError, "';'"},
        {"ZAHLER", host::err::SyntaxError, "ZAHLER"},
        {"Left(\"x\")", host::err::SyntaxError, "Left"},
        {"Nope->Feld", host::err::ItemNotFound, "Nope"},
        {"KMDTA_Lastschriften->Nope", host::err::ItemNotFound, "KMDTA_Lastschriften->Nope"},
        {"Frobnicate(1)", host::err::ItemNotFound, "Frobnicate"},
        {"KMDTA_Lastschriften->ZAHLER; DROP TABLE t1", host::err::SyntaxError, "';'"},
    };
    for (const auto& c : kCases) {
        try {
            Db().GetParser().CreateRequest(c.expression);
            ADD_FAILURE() << c.expression;
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), c.number) << c.expression << ": " << e.description();
            EXPECT_NE(e.description().find(c.mentions), std::string::npos)
                << c.expression << ": " << e.description();
        }
    }
}

// Nesting and size are bounded (the parser and the evaluator recurse): beyond them a syntax
// error, never a crash; up to them the expression works.
TEST_P(ExpressionTest, ExpressionsBeyondTheParsersBoundsFailToCompile) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    const std::pair<std::string, const char*> kBeyond[] = {
        {repeat("(", 100000) + "1" + repeat(")", 100000), "verschachtelt"},
        {repeat("-", 100000) + "1", "verschachtelt"},
        {repeat("NOT ", 100000) + "1", "verschachtelt"},
        {repeat("Len(", 100000) + "1" + repeat(")", 100000), "verschachtelt"},
        {"1" + repeat(" + 1", 100000), "umfangreich"},
        {"\"a\"" + repeat(" & \"a\"", 100000), "umfangreich"},
    };
    for (const auto& [expression, mentions] : kBeyond) {
        try {
            Db().GetParser().CreateRequest(expression);
            ADD_FAILURE() << expression.substr(0, 40) << ": compiled";
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), host::err::SyntaxError) << expression.substr(0, 40);
            EXPECT_NE(e.description().find(mentions), std::string::npos) << e.description();
        }
    }
    EXPECT_EQ(Eval(repeat("(", 90) + "1" + repeat(")", 90)).ToText(), "1");
    EXPECT_EQ(Eval("1" + repeat(" + 1", 900)).ToText(), "901");
}

// The same text is compiled once and shared; what it names is resolved against the
// catalogue as it is when the request is made.
TEST_P(ExpressionTest, ARequestMadeAgainFollowsTheCatalogue) {
    const char* text = "Neu->Name & \"!\"";
    EXPECT_THROW(Db().GetParser().CreateRequest(text), host::AutomationError);
    Db().BeginTransaction();
    AddTable(*app_, "Neu", {{"Name", "text", "Erster"}});
    auto first = Db().GetParser().CreateRequest(text);
    auto again = Db().GetParser().CreateRequest(text);
    auto t = Db().GetTables().Item("Neu");
    t->SetRecord(t->DefaultRecord());
    t->Insert();
    EXPECT_EQ(first->Evaluate(), host::Variant("Erster!"));
    t->GetFields().Item("Name").SetValue("Zweiter");
    EXPECT_EQ(again->Evaluate(), host::Variant("Zweiter!"));
    EXPECT_EQ(again->Text(), text);
    Db().RollbackTransaction();  // the table is gone again
    EXPECT_THROW(Db().GetParser().CreateRequest(text), host::AutomationError);
}

TEST_P(ExpressionTest, RunTimeErrors) {
    struct Case {
        const char* expression;
        std::int32_t number;
    };
    static const Case kCases[] = {
        {"1 / 0", host::err::EvaluationError},
        {"AbsenderGlaeubigerID()", host::err::EvaluationError},  // never set
        {"\"x\" * 2", host::err::TypeMismatch},
    };
    for (const auto& c : kCases) {
        auto request = Db().GetParser().CreateRequest(c.expression);
        try {
            request->Evaluate();
            ADD_FAILURE() << c.expression;
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), c.number) << c.expression;
        }
    }
}

// Numbers and dates beyond the range of their type are the host's overflow (error 6), when
// the expression is compiled or when it is evaluated; never a value of another size.
TEST_P(ExpressionTest, NumbersAndDatesBeyondTheirRangeOverflow) {
    const std::string big400 = "1" + std::string(400, '0');
    const std::string big308 = "1" + std::string(308, '0');
    const std::string kCases[] = {
        "Date() + 99999999999999999999",
        "#31.12.9999# + 1",
        "#01.01.0100# - 1",
        "1 + #31.12.9999#",
        "CDate(3000000)",
        "Year(CDate(-700000))",
        "CLng(99999999999999999999)",
        "CLng(2147483648)",
        "CLng(-2147483649)",
        "CCur(100000000000000000000)",
        "CCur(900000000000000) + CCur(900000000000000)",
        "CCur(900000000000000) * 2",
        "-CCur(922337203685477) - CCur(922337203685477)",
        "999999999999999999 * 10",
        "999999999999999999 + 999999999999999999 * 9",
        "-999999999999999999 * 10",
        big400,
        big400 + ".5",
        big308 + " * 10",
        big308 + " / 0.1",
        "Val(\"" + big400 + "\")",
    };
    for (const auto& expression : kCases) {
        try {
            Db().GetParser().CreateRequest(expression)->Evaluate();
            ADD_FAILURE() << expression.substr(0, 60) << ": no error";
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), host::err::Overflow)
                << expression.substr(0, 60) << ": " << e.description();
        }
    }
}

// The last values inside the ranges, and numbers too small for a double, which are 0.
TEST_P(ExpressionTest, NumbersAndDatesAtTheEdgesOfTheirRange) {
    const std::pair<std::string, std::string> kCases[] = {
        {"#31.12.9999# + 0", "31.12.9999"},
        {"#02.01.0100# - 1", "01.01.0100"},
        {"CLng(2147483647)", "2147483647"},
        {"CLng(-2147483648)", "-2147483648"},
        {"CLng(2.5)", "2"},
        {"CCur(922337203685477)", "922337203685477,00"},
        {"999999999999999999 * 9", "8999999999999999991"},
        {"0." + std::string(400, '0') + "1", "0"},
        {"Val(\"0," + std::string(400, '0') + "1\")", "0"},
        {"Len(Format(1" + std::string(300, '0') + ", \"0\"))", "301"},
    };
    for (const auto& [expression, text] : kCases) {
        try {
            EXPECT_EQ(Eval(expression).ToText(), text) << expression.substr(0, 60);
        } catch (const host::AutomationError& e) {
            ADD_FAILURE() << expression.substr(0, 60) << ": " << e.description();
        }
    }
}

TEST_P(ExpressionTest, FieldReferencesReadTheCurrentRecordOfTheirTable) {
    auto request = Db().GetParser().CreateRequest("KMDTA_Lastschriften->ZAHLER");
    AddEntry("Schulz", "L", "2024-03-05", "E");
    EXPECT_EQ(request->Evaluate(), Variant("Schulz"));
    auto t = Table("KMDTA_Lastschriften");
    t->GoTop();
    EXPECT_EQ(request->Evaluate(), Variant("Müller \"Bau\""));
}

INSTANTIATE_TEST_SUITE_P(Engines, ExpressionTest, kmdta::test::kAllEngines,
                         kmdta::test::EngineName);

}  // namespace
}  // namespace hostdb::test
