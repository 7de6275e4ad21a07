/*
 * Turns a token list into an expression tree by recursive descent. Each precedence level is one
 * method that calls the next tighter one and folds its operators to the left. Names are resolved
 * while parsing: table->field through the catalogue into a FieldRef, and name( through the
 * function table, so the tree needs no later lookups. A counter of created nodes and a guard on
 * nesting depth stop oversized input with a syntax error before recursion can exhaust the stack.
 */
#include "hostdb/expr/Compiler.h"

#include "host/AutomationError.h"
#include "hostdb/Core.h"
#include "hostdb/Names.h"
#include "hostdb/TableImpl.h"
#include "hostdb/expr/Lexer.h"
#include "hostdb/expr/Nodes.h"

namespace hostdb::expr {
namespace {

struct OpName {
    std::string_view text;
    BinaryOp op;
};
// Matched against the whole token text, so "<=" is found only when it arrives as one Op token.
constexpr OpName kComparisons[] = {{"=", BinaryOp::Eq}, {"<>", BinaryOp::Ne}, {"<", BinaryOp::Lt},
                                   {">", BinaryOp::Gt}, {"<=", BinaryOp::Le}, {">=", BinaryOp::Ge}};

// Bounds of a compiled expression. Nesting is parsed and every node evaluated by recursion,
// so both are bounded well below what the stack holds; real expressions stay far below.
constexpr int kMaxNesting = 100;
// Make counts every node of one compile; the 2001st raises a syntax error.
constexpr int kMaxNodes = 2000;

// Appends the token position to the message of an ItemNotFound error.
[[noreturn]] void NotFound(size_t pos, const std::string& what) {
    throw host::AutomationError(host::err::ItemNotFound, "hostdb",
                                what + " (Position " + std::to_string(pos) + ")");
}

class Parser {
public:
    Parser(std::vector<Token> tokens, Core& core) : t_(std::move(tokens)), core_(core) {}

    NodePtr Whole() {
        // An expression without tokens fails at position 1; tokens left over after a full
        // expression fail at the first of them.
        if (Peek().kind == Tok::End) SyntaxError(1, "leerer Ausdruck");
        NodePtr n = Or();
        if (Peek().kind != Tok::End) SyntaxError(Peek().pos, "unerwartet '" + Show(Peek()) + "'");
        return n;
    }

private:
    template <typename T, typename... Args>
    NodePtr Make(Args&&... args) {
        if (++nodes_ > kMaxNodes)
            SyntaxError(Peek().pos, "Ausdruck zu umfangreich (mehr als " +
                                        std::to_string(kMaxNodes) + " Teile)");
        return std::make_unique<T>(std::forward<Args>(args)...);
    }
    // One level of nesting (brackets, arguments, NOT, unary minus) while it is parsed.
    class Nest {
    public:
        // Counted by Or (the whole expression, each bracket, each argument), by NOT and by a unary
        // sign; for example ((x)) reaches depth 3.
        explicit Nest(Parser& p) : p_(p) {
            if (++p_.nesting_ > kMaxNesting)
                SyntaxError(p_.Peek().pos, "Ausdruck zu tief verschachtelt (mehr als " +
                                               std::to_string(kMaxNesting) + " Ebenen)");
        }
        ~Nest() { --p_.nesting_; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;

    private:
        Parser& p_;
    };

    const Token& Peek() const { return t_[i_]; }
    const Token& Next() { return t_[i_++]; }
    static std::string Show(const Token& t) {
        if (t.kind == Tok::Text) return "\"" + t.value.ToText() + "\"";
        if (t.kind == Tok::Number || t.kind == Tok::Date) return t.value.ToText();
        return t.text;
    }
    // Keywords are Name tokens; their text goes through Fold before the comparison with the given
    // word.
    bool IsKeyword(std::string_view word) const {
        return Peek().kind == Tok::Name && Fold(Peek().text) == word;
    }
    bool IsOp(std::string_view op) const { return Peek().kind == Tok::Op && Peek().text == op; }
    // At the end of input the message leaves out the token it found.
    void Expect(Tok kind, const char* what) {
        if (Peek().kind != kind) {
            if (Peek().kind == Tok::End) SyntaxError(Peek().pos, std::string(what) + " erwartet");
            SyntaxError(Peek().pos, std::string(what) + " erwartet statt '" + Show(Peek()) + "'");
        }
        ++i_;
    }

    NodePtr Or() {
        const Nest nest(*this);
        NodePtr n = And();
        // Left-associative: a or b or c builds Logical(Logical(a, b), c). The flag passed to
        // Logical is true for AND and false for OR.
        while (IsKeyword("or")) {
            ++i_;
            n = Make<Logical>(false, std::move(n), And());
        }
        return n;
    }
    NodePtr And() {
        NodePtr n = Not();
        while (IsKeyword("and")) {
            ++i_;
            n = Make<Logical>(true, std::move(n), Not());
        }
        return n;
    }
    NodePtr Not() {
        // Recursion lets NOT repeat: not not x gives two Unary nodes, and each adds a nesting
        // level.
        if (IsKeyword("not")) {
            const Nest nest(*this);
            ++i_;
            return Make<Unary>('!', Not());
        }
        return Comparison();
    }
    NodePtr Comparison() {
        NodePtr n = Concat();
        for (;;) {
            const OpName* found = nullptr;
            for (const auto& c : kComparisons)
                if (IsOp(c.text)) found = &c;
            if (!found) return n;
            ++i_;
            n = Make<Binary>(found->op, std::move(n), Concat());
        }
    }
    NodePtr Concat() {
        NodePtr n = Additive();
        while (IsOp("&")) {
            ++i_;
            n = Make<Binary>(BinaryOp::Concat, std::move(n), Additive());
        }
        return n;
    }
    NodePtr Additive() {
        NodePtr n = Multiplicative();
        while (IsOp("+") || IsOp("-")) {
            const BinaryOp op = Next().text == "+" ? BinaryOp::Add : BinaryOp::Sub;
            n = Make<Binary>(op, std::move(n), Multiplicative());
        }
        return n;
    }
    NodePtr Multiplicative() {
        NodePtr n = UnaryMinus();
        while (IsOp("*") || IsOp("/")) {
            const BinaryOp op = Next().text == "*" ? BinaryOp::Mul : BinaryOp::Div;
            n = Make<Binary>(op, std::move(n), UnaryMinus());
        }
        return n;
    }
    NodePtr UnaryMinus() {
        // Unary plus creates no node; --3 gives a minus Unary node around another minus Unary node
        // around 3.
        if (IsOp("-") || IsOp("+")) {
            const Nest nest(*this);
            const bool minus = Next().text == "-";
            NodePtr operand = UnaryMinus();
            return minus ? Make<Unary>('-', std::move(operand)) : std::move(operand);
        }
        return Primary();
    }
    NodePtr Primary() {
        const Token& t = Peek();
        switch (t.kind) {
            case Tok::Number:
            case Tok::Text:
            case Tok::Date:
                ++i_;
                // t stays valid after ++i_ because it refers into the token vector, which is not
                // changed.
                return Make<Literal>(t.value);
            case Tok::LParen: {
                ++i_;
                // A bracket goes back to Or, the lowest level, so its content may hold any
                // operator.
                NodePtr n = Or();
                Expect(Tok::RParen, "')'");
                return n;
            }
            case Tok::Name:
                return Named();
            case Tok::End:
                SyntaxError(t.pos, "Ausdruck unvollständig");
            default:
                SyntaxError(t.pos, "unerwartet '" + Show(t) + "'");
        }
    }
    NodePtr Named() {
        const Token& name = Next();
        const std::string key = Fold(name.text);
        // The field name is checked before the table is looked up, so a missing field name is
        // reported first. A known table and field become a FieldRef holding the table and the
        // field index.
        if (Peek().kind == Tok::Arrow) {
            ++i_;
            const Token& field = Peek();
            Expect(Tok::Name, "Feldname nach '->'");
            auto def = core_.Cat().Find(name.text);
            if (!def) NotFound(name.pos, "Unbekannte Tabelle '" + name.text + "'");
            const int index = def->FieldIndex(field.text);
            if (index < 0)
                NotFound(field.pos, "Unbekanntes Feld '" + def->name + "->" + field.text + "'");
            return Make<FieldRef>(core_.Table(def), index);
        }
        if (Peek().kind == Tok::LParen) return CallOf(name);
        // true, wahr, false and falsch are literals only when neither ( nor -> follows them.
        if (key == "true" || key == "wahr") return Make<Literal>(host::Variant(true));
        if (key == "false" || key == "falsch") return Make<Literal>(host::Variant(false));
        // A keyword where an operand is due, as in a and or b, fails here.
        if (key == "and" || key == "or" || key == "not")
            SyntaxError(name.pos, "unerwartet '" + name.text + "'");
        SyntaxError(name.pos, "'" + name.text + "' ist weder Tabelle->Feld noch Funktion");
    }
    NodePtr CallOf(const Token& name) {
        // The function is looked up before its argument list is read; the argument count is
        // checked after.
        const FunctionDef* fn = FindFunction(name.text);
        if (!fn) NotFound(name.pos, "Unbekannte Funktion '" + name.text + "'");
        ++i_;  // (
        std::vector<NodePtr> args;
        if (Peek().kind != Tok::RParen) {
            args.push_back(Or());
            while (Peek().kind == Tok::Comma) {
                ++i_;
                args.push_back(Or());
            }
        }
        Expect(Tok::RParen, "')'");
        const int n = static_cast<int>(args.size());
        // For minArgs 1, maxArgs 3 and no arguments the message reads: name erwartet 1 bis 3
        // Argumente, nicht 0.
        if (n < fn->minArgs || n > fn->maxArgs)
            SyntaxError(name.pos,
                        std::string(fn->name) + " erwartet " + std::to_string(fn->minArgs) +
                            (fn->maxArgs != fn->minArgs ? " bis " + std::to_string(fn->maxArgs)
                                                        : std::string()) +
                            " Argumente, nicht " + std::to_string(n));
        // A definition without fn is built as an IIf node from the first three arguments instead
        // of a Call.
        if (!fn->fn) return Make<IIf>(std::move(args[0]), std::move(args[1]), std::move(args[2]));
        return Make<Call>(*fn, std::move(args), core_);
    }

    std::vector<Token> t_;
    size_t i_ = 0;
    Core& core_;
    int nesting_ = 0;
    int nodes_ = 0;
};

}  // namespace

NodePtr Compile(std::string_view expression, Core& core) {
    return Parser(Tokenize(expression), core).Whole();
}

}  // namespace hostdb::expr
