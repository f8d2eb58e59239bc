/*
 * Turns a token list into a Statement tree for Access SQL by recursive descent. statement() picks
 * the form from the first word, then hands off to rules for SELECT, table references, expressions
 * (one function per precedence level), DML and DDL. Every rule shares the cursor m_i and a sticky
 * m_failed flag: a rule that meets an unexpected token sets the flag and returns null, false or
 * nullopt, and each caller unwinds without trying alternatives. DepthGuard limits recursion depth
 * and track() limits tree height, so very deep or very long input fails instead of overflowing the
 * stack. A statement is accepted only when every token except trailing semicolons is consumed.
 */
#include "data/sql/sql_parser.h"

#include <QSet>

namespace velmora::sql {

// The check ignores case because the word is upper-cased before lookup. A word in this set is
// never taken as a bare name by isName, so a table or column called, say, Order must be bracketed.
// Several rules still take these words where a name is expected through anyName.
bool isReservedWord(const QString& word)
{
    // Built once, on first call, and shared by every later call.
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("GROUP"),
        QStringLiteral("HAVING"), QStringLiteral("ORDER"), QStringLiteral("BY"), QStringLiteral("UNION"),
        QStringLiteral("ALL"), QStringLiteral("AS"), QStringLiteral("ON"), QStringLiteral("INNER"),
        QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("OUTER"), QStringLiteral("JOIN"),
        QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("IS"),
        QStringLiteral("NULL"), QStringLiteral("LIKE"), QStringLiteral("IN"), QStringLiteral("BETWEEN"),
        QStringLiteral("DISTINCT"), QStringLiteral("DISTINCTROW"), QStringLiteral("TOP"), QStringLiteral("ASC"),
        QStringLiteral("DESC"), QStringLiteral("INTO"), QStringLiteral("VALUES"), QStringLiteral("SET"),
        QStringLiteral("LIMIT"), QStringLiteral("OFFSET"), QStringLiteral("MOD"), QStringLiteral("EXISTS"),
        QStringLiteral("TRUE"), QStringLiteral("FALSE"), QStringLiteral("YES"), QStringLiteral("NO"),
        QStringLiteral("CROSS"), QStringLiteral("XOR"), QStringLiteral("TRANSFORM"), QStringLiteral("PIVOT"),
        QStringLiteral("CASE"), QStringLiteral("WHEN"), QStringLiteral("THEN"), QStringLiteral("ELSE"),
        QStringLiteral("END")};
    return words.contains(word.toUpper());
}

namespace {

class Parser {
public:
    explicit Parser(const QList<Token>& tokens) : m_t(tokens) {}

    // A leading "(" is read as a parenthesized SELECT. A first word outside the seven listed
    // leaves st empty, and the statement is refused.
    std::optional<Statement> statement()
    {
        std::optional<Statement> st;
        if (peekWord("SELECT") || peek().is("("))
            st = selectStatement();
        else if (peekWord("INSERT"))
            st = insertStatement();
        else if (peekWord("UPDATE"))
            st = updateStatement();
        else if (peekWord("DELETE"))
            st = deleteStatement();
        else if (peekWord("CREATE"))
            st = createStatement();
        else if (peekWord("ALTER"))
            st = alterStatement();
        else if (peekWord("DROP"))
            st = dropStatement();
        // Some rules return a Statement even after a name() or anyName() inside them has failed,
        // so the sticky flag is checked here as well.
        if (!st || m_failed)
            return std::nullopt;
        // Any number of trailing semicolons is allowed.
        while (peek().is(";"))
            ++m_i;
        // Anything else left over refuses the whole statement rather than silently dropping the
        // tail. For example, "DROP TABLE t x" stops with x unread.
        if (peek().kind != TokenKind::End)
            return std::nullopt;
        return st;
    }

private:
    // Held by reference, so the Parser must not outlive the token list. parseAccessStatement keeps
    // both within one call.
    const QList<Token>& m_t;
    int m_i = 0;
    // Once set, it is never cleared. Every rule checks it after calling a sub-rule that can fail.
    bool m_failed = false;
    // Current recursion depth, kept by DepthGuard.
    int m_depth = 0;
    // Nesting deeper than any statement a person writes is refused (and passed through
    // as written) rather than risking the stack.
    static constexpr int kMaxDepth = 200;
    // RAII counter: raises m_depth on entry and lowers it on every exit path, early returns
    // included. Going past kMaxDepth only sets m_failed, so each function that makes a guard must
    // test m_failed straight after. select, tablePrimary, notExpr, unary and primary all do.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser) : p(parser)
        {
            if (++p.m_depth > kMaxDepth)
                p.m_failed = true;
        }
        ~DepthGuard() { --p.m_depth; }
    };

    // Looking past the end yields the last token rather than reading out of range. With three
    // tokens and m_i at 2, peek(5) returns the token at index 2. statement() expects that last
    // token to be of kind End.
    const Token& peek(int ahead = 0) const
    {
        const int k = std::min<int>(m_i + ahead, int(m_t.size()) - 1);
        return m_t.at(k);
    }
    bool peekWord(const char* w, int ahead = 0) const { return peek(ahead).isWord(w); }
    // Consumes the token only when it matches. Otherwise the cursor stays put for the next
    // alternative.
    bool acceptWord(const char* w)
    {
        if (!peekWord(w))
            return false;
        ++m_i;
        return true;
    }
    bool accept(const char* op)
    {
        if (!peek().is(op))
            return false;
        ++m_i;
        return true;
    }
    void fail() { m_failed = true; }
    // On a mismatch it records failure but does not advance. Callers return at once.
    bool expectWord(const char* w)
    {
        if (acceptWord(w))
            return true;
        fail();
        return false;
    }
    bool expect(const char* op)
    {
        if (accept(op))
            return true;
        fail();
        return false;
    }

    // A name: [bracketed] or a bare word that is not reserved.
    bool isName(const Token& t) const
    {
        // Only unbracketed words are checked against the reserved list; a bracketed token is a
        // name whatever its text.
        return t.kind == TokenKind::Bracketed || (t.kind == TokenKind::Identifier && !isReservedWord(t.text));
    }
    // On failure it returns an empty string without advancing. Callers that go on must rely on the
    // later m_failed check.
    QString name()
    {
        const Token& t = peek();
        if (!isName(t)) {
            fail();
            return {};
        }
        ++m_i;
        return t.text;
    }
    // Any word or bracketed name, reserved or not (after AS, a column name in DDL).
    QString anyName()
    {
        const Token& t = peek();
        if (t.kind != TokenKind::Bracketed && t.kind != TokenKind::Identifier && t.kind != TokenKind::String) {
            fail();
            return {};
        }
        ++m_i;
        return t.text;
    }

    // Long operator chains nest to the left; their height is bounded so that walking
    // or freeing the tree never exhausts the stack.
    static constexpr int kMaxHeight = 1000;
    // Height is one more than the tallest child, with a null child counting as zero. The
    // binary-operator loops iterate rather than recurse, so DepthGuard never sees a long chain
    // such as a AND b AND c… nesting to the left. This height check is what refuses such a chain
    // once it passes kMaxHeight. The tree is still returned, and failure is read from m_failed.
    ExprPtr track(ExprPtr e)
    {
        if (!e)
            return e;
        int h = 0;
        for (const ExprPtr& a : e->args)
            h = std::max(h, a ? a->depth : 0);
        e->depth = h + 1;
        if (e->depth > kMaxHeight)
            fail();
        return e;
    }

    // No height is set here; nodes with children are passed through track() by their callers.
    static ExprPtr make(ExprKind k, QString text = {})
    {
        auto e = std::make_shared<Expr>();
        e->kind = k;
        e->text = std::move(text);
        return e;
    }

    // ---- SELECT ----
    std::optional<Statement> selectStatement()
    {
        Statement st;
        st.kind = Statement::SelectStmt;
        st.select = select();
        if (!st.select)
            return std::nullopt;
        return st;
    }

    // Parses one or more members joined by UNION / UNION ALL, so setOps ends up one entry shorter
    // than members. ORDER BY, LIMIT and OFFSET are read after the last member and belong to the
    // whole union, not to that member.
    SelectPtr select()
    {
        DepthGuard guard(*this);
        if (m_failed)
            return nullptr;
        auto s = std::make_shared<Select>();
        for (;;) {
            SelectCore core;
            // A member in parentheses is recognised only when "(" is followed by SELECT or by
            // another "(". Any other "(" is left to selectCore, which then fails on the missing
            // SELECT.
            if (peek().is("(") && (peekWord("SELECT", 1) || peek(1).is("("))) {
                ++m_i;
                core.parenthesized = select();
                if (!core.parenthesized || !expect(")"))
                    return nullptr;
            } else if (!selectCore(core)) {
                return nullptr;
            }
            s->members.push_back(std::move(core));
            if (acceptWord("UNION")) {
                s->setOps.push_back(acceptWord("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION"));
                continue;
            }
            break;
        }
        if (acceptWord("ORDER")) {
            if (!expectWord("BY"))
                return nullptr;
            // Each key may carry DESC or ASC; ASC is consumed and just leaves descending false.
            do {
                OrderItem it;
                it.expr = expr();
                if (!it.expr)
                    return nullptr;
                if (acceptWord("DESC"))
                    it.descending = true;
                else
                    acceptWord("ASC");
                s->orderBy.push_back(it);
            } while (accept(","));
        }
        // LIMIT and OFFSET take only number tokens, stored as their text. An expression or
        // parameter there fails the parse.
        if (acceptWord("LIMIT")) {
            if (peek().kind != TokenKind::Number)
                return fail(), nullptr;
            s->limit = peek().text;
            ++m_i;
            if (acceptWord("OFFSET")) {
                if (peek().kind != TokenKind::Number)
                    return fail(), nullptr;
                s->offset = peek().text;
                ++m_i;
            }
        }
        return m_failed ? nullptr : s;
    }

    // Clauses are read in a fixed order: select list, INTO, FROM, WHERE, GROUP BY, HAVING. A
    // clause out of that order is left unread and so refuses the statement in statement().
    bool selectCore(SelectCore& core)
    {
        if (!expectWord("SELECT"))
            return false;
        // Modifiers may repeat in any order. DISTINCTROW and ALL are accepted and discarded; only
        // DISTINCT and TOP leave a mark.
        for (;;) {
            if (acceptWord("DISTINCT"))
                core.distinct = true;
            else if (acceptWord("DISTINCTROW") || acceptWord("ALL"))
                ;
            else if (peekWord("TOP") && peek(1).kind == TokenKind::Number) {
                core.top = peek(1).text;
                m_i += 2;
                // TOP n PERCENT is refused, so the statement is refused too.
                if (peekWord("PERCENT"))
                    return fail(), false;
            } else
                break;
        }
        do {
            SelectItem item;
            item.expr = expr();
            if (!item.expr)
                return false;
            // After AS any word, reserved or not, is the alias. Without AS only a non-reserved
            // name counts. "SELECT a b FROM t" gives alias b, while "SELECT a FROM t" stops at the
            // reserved FROM.
            if (acceptWord("AS"))
                item.alias = anyName();
            else if (isName(peek()) && !peekWord("INTO"))
                item.alias = name();
            core.items.push_back(item);
        } while (accept(","));
        // SELECT … INTO names a target table; only an unreserved or bracketed name is accepted.
        if (acceptWord("INTO"))
            core.intoTable = name();
        // A comma-separated FROM list; each entry may itself be a chain of joins.
        if (acceptWord("FROM")) {
            do {
                TableRefPtr t = joinedTable();
                if (!t)
                    return false;
                core.from.push_back(t);
            } while (accept(","));
        }
        if (acceptWord("WHERE")) {
            core.where = expr();
            if (!core.where)
                return false;
        }
        if (acceptWord("GROUP")) {
            if (!expectWord("BY"))
                return false;
            do {
                ExprPtr e = expr();
                if (!e)
                    return false;
                core.groupBy.push_back(e);
            } while (accept(","));
        }
        if (acceptWord("HAVING")) {
            core.having = expr();
            if (!core.having)
                return false;
        }
        return !m_failed;
    }

    // Builds joins to the left. "A JOIN B ON x LEFT JOIN C ON y" becomes Join(Join(A, B), C), each
    // node holding its own ON. A bare JOIN is INNER, OUTER is optional after the type word, and
    // CROSS takes no ON clause.
    TableRefPtr joinedTable()
    {
        TableRefPtr left = tablePrimary();
        while (left) {
            QString type;
            if (acceptWord("INNER"))
                type = QStringLiteral("INNER");
            else if (acceptWord("LEFT"))
                type = QStringLiteral("LEFT");
            else if (acceptWord("RIGHT"))
                type = QStringLiteral("RIGHT");
            else if (acceptWord("CROSS"))
                type = QStringLiteral("CROSS");
            else if (peekWord("JOIN"))
                type = QStringLiteral("INNER");
            else
                break;
            acceptWord("OUTER");
            if (!expectWord("JOIN"))
                return nullptr;
            auto j = std::make_shared<TableRef>();
            j->kind = TableRef::Join;
            j->joinType = type;
            j->left = left;
            j->right = tablePrimary();
            if (!j->right)
                return nullptr;
            // Every type but CROSS requires ON followed by an expression.
            if (type != QLatin1String("CROSS")) {
                if (!expectWord("ON"))
                    return nullptr;
                j->on = expr();
                if (!j->on)
                    return nullptr;
            }
            left = j;
        }
        return left;
    }

    // Reads a table name, a derived table "(SELECT …)", or a parenthesized join. A table name or
    // derived table may be followed by an alias, with or without AS.
    TableRefPtr tablePrimary()
    {
        DepthGuard guard(*this);
        if (m_failed)
            return nullptr;
        auto t = std::make_shared<TableRef>();
        if (accept("(")) {
            // One extra "(" before SELECT still counts as a derived table. Other parenthesized
            // content is treated as a nested join.
            if (peekWord("SELECT") || (peek().is("(") && peekWord("SELECT", 1))) {
                t->kind = TableRef::Derived;
                t->select = select();
                if (!t->select || !expect(")"))
                    return nullptr;
            } else {
                t->kind = TableRef::Paren;
                // A parenthesized join returns right after its ")" and so takes no alias.
                t->left = joinedTable();
                if (!t->left || !expect(")"))
                    return nullptr;
                return t;
            }
        } else {
            t->kind = TableRef::Table;
            t->name = name();
            if (m_failed)
                return nullptr;
        }
        if (acceptWord("AS"))
            t->alias = anyName();
        else if (isName(peek()))
            t->alias = name();
        return m_failed ? nullptr : t;
    }

    // ---- expressions (Access precedence, loosest first) ----
    ExprPtr expr() { return orExpr(); }

    // A missing operand is turned into failure here, so each loop below can pass its right-hand
    // parse straight in.
    ExprPtr binary(const QString& op, ExprPtr l, ExprPtr r)
    {
        if (!l || !r) {
            fail();
            return nullptr;
        }
        auto e = make(ExprKind::Binary, op);
        e->args = {std::move(l), std::move(r)};
        return m_failed ? nullptr : track(e);
    }

    // Precedence runs, loosest first: OR/XOR, AND, NOT, comparisons, &, + and -, MOD, \, * and /,
    // unary sign, ^, primary. Each binary level is left-associative: "a - b - c" is (a - b) - c.
    ExprPtr orExpr()
    {
        ExprPtr l = andExpr();
        while (l) {
            if (acceptWord("OR"))
                l = binary(QStringLiteral("OR"), l, andExpr());
            else if (acceptWord("XOR"))
                l = binary(QStringLiteral("XOR"), l, andExpr());
            else
                break;
        }
        return l;
    }
    ExprPtr andExpr()
    {
        ExprPtr l = notExpr();
        while (l && acceptWord("AND"))
            l = binary(QStringLiteral("AND"), l, notExpr());
        return l;
    }
    // Recursive, so "NOT NOT x" nests twice. NOT directly before EXISTS is left for primary(),
    // which builds a negated Exists node.
    ExprPtr notExpr()
    {
        DepthGuard guard(*this);
        if (m_failed)
            return nullptr;
        if (peekWord("NOT") && !peekWord("EXISTS", 1)) {
            ++m_i;
            ExprPtr inner = notExpr();
            if (!inner)
                return fail(), nullptr;
            auto e = make(ExprKind::Unary, QStringLiteral("NOT"));
            e->args = {inner};
            return track(e);
        }
        return comparison();
    }
    // Handles comparison operators and the postfix tests IS [NOT] NULL, [NOT] LIKE, [NOT] BETWEEN
    // and [NOT] IN. The loop lets them chain, each wrapping the result so far: "a = b = c" is (a =
    // b) = c.
    ExprPtr comparison()
    {
        ExprPtr l = concat();
        while (l) {
            const Token& t = peek();
            if (t.kind == TokenKind::Operator
                && (t.text == QLatin1String("=") || t.text == QLatin1String("<>") || t.text == QLatin1String("<")
                    || t.text == QLatin1String(">") || t.text == QLatin1String("<=") || t.text == QLatin1String(">=")
                    || t.text == QLatin1String("!=") || t.text == QLatin1String("=="))) {
                // != and == are stored as <> and =, so later stages see only one spelling of each.
                QString op = t.text == QLatin1String("!=") ? QStringLiteral("<>")
                           : t.text == QLatin1String("==") ? QStringLiteral("=") : t.text;
                ++m_i;
                l = binary(op, l, concat());
                continue;
            }
            bool negated = false;
            int save = m_i;
            // NOT is consumed here only when LIKE, IN or BETWEEN follows. Any other NOT is left
            // for the level above.
            if (peekWord("NOT") && (peekWord("LIKE", 1) || peekWord("IN", 1) || peekWord("BETWEEN", 1))) {
                negated = true;
                ++m_i;
            }
            if (acceptWord("IS")) {
                const bool isNot = acceptWord("NOT");
                // IS accepts only NULL or NOT NULL after it.
                if (!expectWord("NULL"))
                    return nullptr;
                auto e = make(ExprKind::IsNull);
                e->negated = isNot;
                e->args = {l};
                l = track(e);
                continue;
            }
            if (acceptWord("LIKE")) {
                auto e = make(ExprKind::Like);
                e->negated = negated;
                ExprPtr pattern = concat();
                if (!pattern)
                    return fail(), nullptr;
                e->args = {l, pattern};
                l = track(e);
                continue;
            }
            // Both bounds are parsed at concatenation level, below AND, so the AND between them is
            // not taken as a logical AND. "x BETWEEN 1 AND 5 AND y" becomes Between(x, 1, 5) AND
            // y.
            if (acceptWord("BETWEEN")) {
                auto e = make(ExprKind::Between);
                e->negated = negated;
                ExprPtr lo = concat();
                if (!lo || !expectWord("AND"))
                    return fail(), nullptr;
                ExprPtr hi = concat();
                if (!hi)
                    return fail(), nullptr;
                e->args = {l, lo, hi};
                l = track(e);
                continue;
            }
            // After "(", a SELECT makes an InSelect node with the subquery on the side. Otherwise
            // the values become an InList whose first argument is the tested expression and the
            // rest are the listed values.
            if (acceptWord("IN")) {
                if (!expect("("))
                    return nullptr;
                if (peekWord("SELECT")) {
                    auto e = make(ExprKind::InSelect);
                    e->negated = negated;
                    e->args = {l};
                    e->select = select();
                    if (!e->select || !expect(")"))
                        return nullptr;
                    l = track(e);
                } else {
                    auto e = make(ExprKind::InList);
                    e->negated = negated;
                    e->args = {l};
                    do {
                        ExprPtr v = expr();
                        if (!v)
                            return nullptr;
                        e->args.push_back(v);
                    } while (accept(","));
                    if (!expect(")"))
                        return nullptr;
                    l = track(e);
                }
                continue;
            }
            m_i = save;
            break;
        }
        return l;
    }
    // Both & and || are stored as the single operator "&".
    ExprPtr concat()
    {
        ExprPtr l = additive();
        while (l && (peek().is("&") || peek().is("||"))) {
            ++m_i;
            l = binary(QStringLiteral("&"), l, additive());
        }
        return l;
    }
    ExprPtr additive()
    {
        ExprPtr l = modulo();
        while (l && (peek().is("+") || peek().is("-"))) {
            const QString op = peek().text;
            ++m_i;
            l = binary(op, l, modulo());
        }
        return l;
    }
    ExprPtr modulo()
    {
        ExprPtr l = intDiv();
        while (l && acceptWord("MOD"))
            l = binary(QStringLiteral("MOD"), l, intDiv());
        return l;
    }
    // Backslash is integer division and binds tighter than MOD but looser than * and /.
    ExprPtr intDiv()
    {
        ExprPtr l = multiplicative();
        while (l && accept("\\"))
            l = binary(QStringLiteral("\\"), l, multiplicative());
        return l;
    }
    ExprPtr multiplicative()
    {
        ExprPtr l = unary();
        while (l && (peek().is("*") || peek().is("/"))) {
            const QString op = peek().text;
            ++m_i;
            l = binary(op, l, unary());
        }
        return l;
    }
    // Signs bind looser than ^ here: "-2 ^ 2" parses as -(2 ^ 2). Repeated signs nest, as in "-
    // -x".
    ExprPtr unary()
    {
        DepthGuard guard(*this);
        if (m_failed)
            return nullptr;
        if (peek().is("-") || peek().is("+")) {
            const QString op = peek().text;
            ++m_i;
            ExprPtr inner = unary();
            if (!inner)
                return fail(), nullptr;
            auto e = make(ExprKind::Unary, op);
            e->args = {inner};
            return track(e);
        }
        return power();
    }
    // Left-associative like the other levels: "2 ^ 3 ^ 2" is (2 ^ 3) ^ 2.
    ExprPtr power()
    {
        ExprPtr l = primary();
        while (l && accept("^"))
            l = binary(QStringLiteral("^"), l, primary());
        return l;
    }

    // Leaf and atom parsing. Literal tokens become nodes carrying their text, with no height
    // tracking. A Parameter keeps its name; a Placeholder becomes a Param with empty text.
    ExprPtr primary()
    {
        DepthGuard guard(*this);
        if (m_failed)
            return nullptr;
        const Token& t = peek();
        switch (t.kind) {
        case TokenKind::Number:
            ++m_i;
            return make(ExprKind::Number, t.text);
        case TokenKind::String:
            ++m_i;
            return make(ExprKind::String, t.text);
        case TokenKind::Date:
            ++m_i;
            return make(ExprKind::Date, t.text);
        case TokenKind::Parameter:
            ++m_i;
            return make(ExprKind::Param, t.text);
        case TokenKind::Placeholder:
            ++m_i;
            return make(ExprKind::Param);
        case TokenKind::Operator:
            // "(SELECT" is a scalar subquery. Any other "(" is a grouped expression, kept as a
            // Paren node rather than dropped.
            if (t.is("(")) {
                ++m_i;
                if (peekWord("SELECT")) {
                    auto e = make(ExprKind::Subquery);
                    e->select = select();
                    if (!e->select || !expect(")"))
                        return nullptr;
                    return e;
                }
                ExprPtr inner = expr();
                if (!inner || !expect(")"))
                    return fail(), nullptr;
                auto e = make(ExprKind::Paren);
                e->args = {inner};
                return track(e);
            }
            // A bare * becomes Star, as in SELECT *.
            if (t.is("*")) {
                ++m_i;
                return make(ExprKind::Star);
            }
            return fail(), nullptr;
        case TokenKind::Identifier:
            if (t.isWord("NULL")) {
                ++m_i;
                return make(ExprKind::Null);
            }
            // TRUE/YES and FALSE/NO are stored as Bool nodes with text "1" and "0".
            if (t.isWord("TRUE") || t.isWord("YES")) {
                ++m_i;
                return make(ExprKind::Bool, QStringLiteral("1"));
            }
            if (t.isWord("FALSE") || t.isWord("NO")) {
                ++m_i;
                return make(ExprKind::Bool, QStringLiteral("0"));
            }
            if (t.isWord("EXISTS") || (t.isWord("NOT") && peekWord("EXISTS", 1))) {
                auto e = make(ExprKind::Exists);
                if (acceptWord("NOT"))
                    e->negated = true;
                // Skips the EXISTS word; a leading NOT was already consumed above.
                ++m_i;
                if (!expect("(") || !peekWord("SELECT"))
                    return fail(), nullptr;
                e->select = select();
                if (!e->select || !expect(")"))
                    return nullptr;
                return e;
            }
            // Left( and Right( are the text functions, not joins.
            if (isReservedWord(t.text) && !((t.isWord("LEFT") || t.isWord("RIGHT")) && peek(1).is("(")))
                return fail(), nullptr;
            // A non-reserved identifier, or LEFT/RIGHT before "(", goes on to the shared handling
            // with bracketed names.
            [[fallthrough]];
        case TokenKind::Bracketed: {
            ++m_i;
            // Only an unbracketed word before "(" is a function call. A bracketed name is always a
            // column reference, so [f](x) leaves the "(" unread.
            if (t.kind == TokenKind::Identifier && peek().is("(")) {
                ++m_i;
                auto f = make(ExprKind::Func, t.text);
                // An empty call such as Now() returns at once, with no arguments and no height
                // tracking.
                if (accept(")"))
                    return f;
                // Count(*) style: the star is recorded as a flag rather than an argument.
                if (peek().is("*") && peek(1).is(")")) {
                    m_i += 2;
                    f->star = true;
                    return f;
                }
                if (acceptWord("DISTINCT"))
                    f->distinct = true;
                do {
                    ExprPtr a = expr();
                    if (!a)
                        return nullptr;
                    f->args.push_back(a);
                } while (accept(","));
                if (!expect(")"))
                    return nullptr;
                return track(f);
            }
            // Accepts "." and Access's "!" alike as the qualifier separator, one level only. The
            // part after it may be any identifier, reserved or not, so T.Order is accepted; T.*
            // becomes a qualified Star.
            if (peek().is(".") || peek().is("!")) {
                ++m_i;
                if (accept("*")) {
                    auto e = make(ExprKind::Star);
                    e->qualifier = t.text;
                    return e;
                }
                const Token& c = peek();
                if (c.kind != TokenKind::Bracketed && c.kind != TokenKind::Identifier)
                    return fail(), nullptr;
                ++m_i;
                auto e = make(ExprKind::Column, c.text);
                e->qualifier = t.text;
                return e;
            }
            return make(ExprKind::Column, t.text);
        }
        default:
            return fail(), nullptr;
        }
    }

    // ---- INSERT / UPDATE / DELETE ----
    std::optional<Statement> insertStatement()
    {
        // Skips the INSERT word already checked by statement(). The optional column list uses
        // anyName, so reserved words are accepted there.
        Statement st;
        st.kind = Statement::Insert;
        ++m_i;
        if (!expectWord("INTO"))
            return std::nullopt;
        st.table = name();
        if (accept("(")) {
            do
                st.columns.push_back(anyName());
            while (accept(","));
            if (!expect(")"))
                return std::nullopt;
        }
        // VALUES may list several rows. Each row is kept as written; nothing checks its length
        // against the column list.
        if (acceptWord("VALUES")) {
            do {
                if (!expect("("))
                    return std::nullopt;
                std::vector<ExprPtr> row;
                do {
                    ExprPtr e = expr();
                    if (!e)
                        return std::nullopt;
                    row.push_back(e);
                } while (accept(","));
                if (!expect(")"))
                    return std::nullopt;
                st.values.push_back(row);
            } while (accept(","));
        } else if (peekWord("SELECT") || peek().is("(")) {
            st.select = select();
            if (!st.select)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        return st;
    }

    // UPDATE table [alias] SET col = expr, … [WHERE …]. A FROM clause is not accepted.
    std::optional<Statement> updateStatement()
    {
        Statement st;
        st.kind = Statement::Update;
        ++m_i;
        st.table = name();
        if (isName(peek()))
            st.tableAlias = name();
        if (!expectWord("SET"))
            return std::nullopt;
        do {
            QString col = anyName();
            // In "SET T.Col = …" the qualifier is read and discarded; only Col is kept.
            if (accept(".")) // T.Col = ...
                col = anyName();
            if (!expect("="))
                return std::nullopt;
            ExprPtr e = expr();
            if (!e)
                return std::nullopt;
            st.assignments.emplace_back(col, e);
        } while (accept(","));
        if (acceptWord("WHERE")) {
            st.where = expr();
            if (!st.where)
                return std::nullopt;
        }
        return st;
    }

    // DELETE, DELETE * and DELETE T.* are all accepted before FROM. The target list is skipped,
    // and the Statement records only the FROM table, its optional alias and WHERE.
    std::optional<Statement> deleteStatement()
    {
        Statement st;
        st.kind = Statement::Delete;
        ++m_i;
        if (accept("*")) {
        } else if (isName(peek()) && (peek(1).is(".") && peek(2).is("*"))) {
            m_i += 3;
        }
        if (!expectWord("FROM"))
            return std::nullopt;
        st.table = name();
        if (isName(peek()))
            st.tableAlias = name();
        if (acceptWord("WHERE")) {
            st.where = expr();
            if (!st.where)
                return std::nullopt;
        }
        return st;
    }

    // ---- DDL ----
    bool columnType(ColumnDef& c)
    {
        const Token& t = peek();
        if (t.kind != TokenKind::Identifier)
            return fail(), false;
        c.typeName = t.text.toUpper();
        ++m_i;
        // Two-word spellings.
        if (c.typeName == QLatin1String("DOUBLE") && peekWord("PRECISION"))
            ++m_i;
        if ((c.typeName == QLatin1String("CHARACTER") || c.typeName == QLatin1String("CHAR")) && peekWord("VARYING")) {
            ++m_i;
            c.typeName = QStringLiteral("VARCHAR");
        }
        if (accept("(")) {
            do {
                if (peek().kind != TokenKind::Number)
                    return fail(), false;
                c.typeArgs.push_back(peek().text);
                ++m_i;
            } while (accept(","));
            if (!expect(")"))
                return false;
        }
        return true;
    }

    // Reads column options in any order until a word it does not know, which it leaves for the
    // caller (usually "," or ")").
    bool columnConstraints(ColumnDef& c)
    {
        for (;;) {
            if (peekWord("NOT") && peekWord("NULL", 1)) {
                m_i += 2;
                c.notNull = true;
            } else if (acceptWord("NULL")) {
                c.explicitNull = true;
            } else if (acceptWord("DEFAULT")) {
                // The default is parsed at unary level, so it is a single signed term, name, call
                // or parenthesized expression. "DEFAULT 1 + 2" stops before "+".
                c.defaultValue = unary();
                if (!c.defaultValue)
                    return fail(), false;
            } else if (peekWord("PRIMARY")) {
                ++m_i;
                if (!expectWord("KEY"))
                    return false;
                c.primaryKey = true;
            } else if (acceptWord("UNIQUE")) {
                c.unique = true;
            } else if (acceptWord("CONSTRAINT")) {
                // A constraint name is read and discarded.
                anyName();
            } else if (peekWord("WITH") && (peekWord("COMPRESSION", 1) || peekWord("COMP", 1))) {
                m_i += 2;
            } else {
                return !m_failed;
            }
        }
    }

    // Skips CREATE. TABLE leads to a table definition; any other word is parsed as an index
    // definition, so CREATE VIEW fails at the INDEX check.
    std::optional<Statement> createStatement()
    {
        ++m_i;
        Statement st;
        if (acceptWord("TABLE")) {
            st.kind = Statement::CreateTable;
            st.table = name();
            if (!expect("("))
                return std::nullopt;
            do {
                if (acceptWord("CONSTRAINT"))
                    anyName();
                // A table-level PRIMARY KEY (…) appends its columns to st.columns, while a
                // column-level PRIMARY KEY sets that ColumnDef's flag instead. The second word is
                // checked so that a column named Primary is not misread.
                if (peekWord("PRIMARY") && peekWord("KEY", 1)) {
                    m_i += 2;
                    if (!expect("("))
                        return std::nullopt;
                    do
                        st.columns.push_back(anyName());
                    while (accept(","));
                    if (!expect(")"))
                        return std::nullopt;
                } else if (peekWord("UNIQUE") && peek(1).is("(")) {
                    m_i += 2;
                    std::vector<QString> cols;
                    do
                        cols.push_back(anyName());
                    while (accept(","));
                    if (!expect(")"))
                        return std::nullopt;
                    st.uniqueKeys.push_back(cols);
                } else {
                    ColumnDef c;
                    c.name = anyName();
                    if (m_failed || !columnType(c) || !columnConstraints(c))
                        return std::nullopt;
                    st.columnDefs.push_back(c);
                }
            } while (accept(","));
            if (!expect(")"))
                return std::nullopt;
            return st;
        }
        // [UNIQUE] INDEX name ON table (col [ASC|DESC], …). descending gets one entry per column,
        // kept parallel to st.columns.
        st.kind = Statement::CreateIndex;
        if (acceptWord("UNIQUE"))
            st.unique = true;
        if (!expectWord("INDEX"))
            return std::nullopt;
        st.indexName = anyName();
        if (!expectWord("ON"))
            return std::nullopt;
        st.table = name();
        if (!expect("("))
            return std::nullopt;
        do {
            st.columns.push_back(anyName());
            bool desc = acceptWord("DESC");
            if (!desc)
                acceptWord("ASC");
            st.descending.push_back(desc);
        } while (accept(","));
        if (!expect(")"))
            return std::nullopt;
        // WITH PRIMARY only marks the index unique. WITH DISALLOW … and WITH IGNORE … skip that
        // word and the one after it without checking it. Any other WITH option refuses the
        // statement.
        if (acceptWord("WITH")) {
            if (acceptWord("PRIMARY"))
                st.unique = true;
            else if (peekWord("DISALLOW") || peekWord("IGNORE"))
                m_i += 2;
            else
                return std::nullopt;
        }
        return st;
    }

    // ALTER TABLE takes one action: ADD [COLUMN] definition, DROP [COLUMN] name, or ALTER [COLUMN]
    // definition. Adding or dropping a constraint, key or foreign key is refused, as is any other
    // action word.
    std::optional<Statement> alterStatement()
    {
        ++m_i;
        Statement st;
        if (!expectWord("TABLE"))
            return std::nullopt;
        st.table = name();
        if (acceptWord("ADD")) {
            if (peekWord("CONSTRAINT") || peekWord("PRIMARY") || peekWord("FOREIGN") || peekWord("UNIQUE"))
                return std::nullopt;
            acceptWord("COLUMN");
            st.kind = Statement::AlterAdd;
            ColumnDef c;
            c.name = anyName();
            if (m_failed || !columnType(c) || !columnConstraints(c))
                return std::nullopt;
            st.columnDefs.push_back(c);
            return st;
        }
        if (acceptWord("DROP")) {
            if (peekWord("CONSTRAINT"))
                return std::nullopt;
            acceptWord("COLUMN");
            st.kind = Statement::AlterDrop;
            st.columns.push_back(anyName());
            return st;
        }
        if (acceptWord("ALTER")) {
            acceptWord("COLUMN");
            st.kind = Statement::AlterColumn;
            ColumnDef c;
            c.name = anyName();
            if (m_failed || !columnType(c) || !columnConstraints(c))
                return std::nullopt;
            st.columnDefs.push_back(c);
            return st;
        }
        return std::nullopt;
    }

    // DROP TABLE name, or DROP INDEX name ON table. The table is needed because index names are
    // per table in Access.
    std::optional<Statement> dropStatement()
    {
        ++m_i;
        Statement st;
        if (acceptWord("TABLE")) {
            st.kind = Statement::DropTable;
            st.table = name();
            return st;
        }
        if (acceptWord("INDEX")) {
            st.kind = Statement::DropIndex;
            st.indexName = anyName();
            if (!expectWord("ON"))
                return std::nullopt;
            st.table = name();
            return st;
        }
        return std::nullopt;
    }
};

} // namespace

// Each call uses a fresh Parser, so no state is carried from one statement to the next.
std::optional<Statement> parseAccessStatement(const QList<Token>& tokens)
{
    Parser p(tokens);
    return p.statement();
}

} // namespace velmora::sql
