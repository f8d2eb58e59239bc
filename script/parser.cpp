/*
 * Turns a token vector into a syntax tree by recursive descent, with one method per grammar rule
 * and all of them moving one shared cursor m_i over m_toks. parseProgram reads the optional
 * heading and uses clause, then declarations, then the main compound statement. Statements bottom
 * out in parseExpr → parseSimple → parseTerm → parseFactor → parsePostfix, so relational operators
 * bind loosest, then additive/or/xor, then multiplicative/and/shift/as. Every error throws
 * CompileError at the current token, so parsing stops at the first one. DepthGuard bounds
 * recursion, and parseInitialValue is the only place that moves the cursor backwards.
 */
#include "script/parser.h"

namespace velmora::script {

namespace {
// Each DepthGuard adds one level, and one parenthesis level in an expression costs three
// (parseExpr, parseSimple, parseFactor; parseTerm has no guard), so roughly sixty nested
// parentheses fit.
constexpr int kMaxDepth = 200;

// Builds the "found" half of error messages. Identifiers show their text, literals only their
// kind, and other tokens their lower-case spelling when the lexer filled it, otherwise the fixed
// text for the kind.
QString describe(const Token& t)
{
    switch (t.kind) {
    case Tok::Ident: return QStringLiteral("identifier '%1'").arg(t.text);
    case Tok::IntLit: return QStringLiteral("number");
    case Tok::RealLit: return QStringLiteral("number");
    case Tok::StrLit: return QStringLiteral("string constant");
    case Tok::End: return QStringLiteral("end of file");
    default: break;
    }
    if (!t.lower.isEmpty())
        return QStringLiteral("'%1'").arg(t.lower);
    return QString::fromLatin1(tokenText(t.kind));
}
} // namespace

// The whole token list is built before parsing starts, which is what lets the parser look ahead
// with peekTok and rewind in parseInitialValue.
AstProgram parseSource(const QString& source)
{
    Lexer lexer(source);
    Parser parser(lexer.scanAll());
    return parser.parseProgram();
}

// Appends a default Token when the list is empty or does not already end with End, so there is
// always a last element for cur() and the clamped peekTok to land on.
Parser::Parser(std::vector<Token> tokens) : m_toks(std::move(tokens))
{
    if (m_toks.empty() || m_toks.back().kind != Tok::End)
        m_toks.push_back(Token{});
}

// The count is raised before the check, so the level after kMaxDepth is the first one rejected.
// The destructor lowers it again when the guarded rule returns or an exception leaves it.
Parser::DepthGuard::DepthGuard(Parser& parser) : p(parser)
{
    if (++p.m_depth > kMaxDepth)
        p.fail(QStringLiteral("Program too deeply nested"));
}

// Consumes the token only on a match, so optional syntax reads as "if (accept(...))".
bool Parser::accept(Tok k)
{
    if (at(k)) {
        ++m_i;
        return true;
    }
    return false;
}

// The position is that of the current token, i.e. the first token that did not fit the rule.
void Parser::fail(const QString& message) const { throw CompileError{message, cur().pos}; }

void Parser::failExpected(const char* what) const
{
    // Produces messages such as "';' expected but identifier 'x' found".
    fail(QStringLiteral("%1 expected but %2 found").arg(QLatin1String(what), describe(cur())));
}

const Token& Parser::expect(Tok k)
{
    if (!at(k))
        failExpected(tokenText(k));
    // The returned reference points into m_toks, which is not resized after construction.
    return m_toks[m_i++];
}

QString Parser::expectIdent()
{
    if (!at(Tok::Ident))
        failExpected("identifier");
    // Returns the identifier as written, not its lower-case form.
    return m_toks[m_i++].text;
}

AstProgram Parser::parseProgram()
{
    AstProgram prog;
    // The heading is optional and only checked for shape; its name is discarded.
    if (accept(Tok::KwProgram)) {
        expectIdent();
        // The heading's parameter list is skipped token by token up to ")" without being parsed.
        if (accept(Tok::LParen)) { // program X(input, output);
            while (!at(Tok::RParen) && !at(Tok::End))
                ++m_i;
            expect(Tok::RParen);
        }
        expect(Tok::Semi);
    }
    if (accept(Tok::KwUses)) {
        // Unit names may be dotted and may carry "in 'file'"; all of them are discarded.
        do {
            expectIdent();
            while (accept(Tok::Dot))
                expectIdent();
            if (accept(Tok::KwIn))
                expect(Tok::StrLit);
        } while (accept(Tok::Comma));
        expect(Tok::Semi);
    }
    // topLevel lets a program consist of declarations only, leaving block.body null.
    parseBlock(prog.block, true);
    // A final "." or, failing that, ";" is allowed only after a main body.
    if (prog.block.body) {
        if (!accept(Tok::Dot))
            accept(Tok::Semi);
    }
    // For example "begin end. x" fails here with "Unexpected identifier 'x' after the end of the
    // program".
    if (!at(Tok::End))
        fail(QStringLiteral("Unexpected %1 after the end of the program").arg(describe(cur())));
    return prog;
}

// Accepts a heading, an optional ";" and nothing else, so the text must hold exactly one
// declaration.
std::unique_ptr<AstRoutine> Parser::parseHeadingOnly()
{
    auto r = parseRoutineHeading();
    accept(Tok::Semi);
    if (!at(Tok::End))
        fail(QStringLiteral("Unexpected %1").arg(describe(cur())));
    return r;
}

void Parser::parseBlock(AstBlock& block, bool topLevel)
{
    parseDeclSection(block.decls, topLevel);
    if (at(Tok::KwBegin)) {
        block.body = parseCompound();
    } else if (!topLevel) {
        failExpected("'begin'");
    }
}

// Sections may repeat in any order. The loop ends at the first token that starts none of them and
// leaves it for parseBlock.
void Parser::parseDeclSection(std::vector<AstDecl>& decls, bool topLevel)
{
    for (;;) {
        switch (cur().kind) {
        case Tok::KwConst: ++m_i; parseConsts(decls); break;
        case Tok::KwVar: ++m_i; parseVars(decls); break;
        case Tok::KwType: ++m_i; parseTypes(decls); break;
        // A label section is skipped up to its ";" and produces no declaration.
        case Tok::KwLabel:
            ++m_i;
            while (!at(Tok::Semi) && !at(Tok::End))
                ++m_i;
            expect(Tok::Semi);
            break;
        // A routine is its heading and ";", then any directives each followed by ";", then, unless
        // it is forward, a block and ";".
        case Tok::KwProcedure:
        case Tok::KwFunction: {
            AstDecl d(AstDecl::Routine, cur().pos);
            d.routine = parseRoutineHeading();
            expect(Tok::Semi);
            // Directives after the heading.
            for (;;) {
                // "forward" sets the flag and the other listed directives are consumed and
                // ignored. Any other identifier ends the directive list and is left for
                // parseBlock.
                if (at(Tok::Ident)) {
                    const QString& w = cur().lower;
                    if (w == QLatin1String("forward")) {
                        d.routine->isForward = true;
                    } else if (w != QLatin1String("overload") && w != QLatin1String("stdcall")
                               && w != QLatin1String("register") && w != QLatin1String("cdecl")
                               && w != QLatin1String("inline")) {
                        break;
                    }
                    ++m_i;
                    expect(Tok::Semi);
                    continue;
                }
                break;
            }
            // A forward declaration has no block here.
            if (!d.routine->isForward) {
                parseBlock(d.routine->block, false);
                expect(Tok::Semi);
            }
            decls.push_back(std::move(d));
            break;
        }
        default: return;
        }
    }
}

// An untyped constant takes a plain expression. A typed one goes through parseInitialValue, so it
// may hold an array or record value such as "(1, 2)".
void Parser::parseConsts(std::vector<AstDecl>& decls)
{
    while (at(Tok::Ident)) {
        AstDecl d(AstDecl::Const, cur().pos);
        d.names << expectIdent();
        if (accept(Tok::Colon))
            d.type = parseType();
        expect(Tok::Eq);
        d.value = d.type ? parseInitialValue() : parseExpr();
        expect(Tok::Semi);
        decls.push_back(std::move(d));
    }
}

// Several names share one declaration, type and optional initial value, as in "var a, b: Integer =
// 0;".
void Parser::parseVars(std::vector<AstDecl>& decls)
{
    while (at(Tok::Ident)) {
        AstDecl d(AstDecl::Var, cur().pos);
        do {
            d.names << expectIdent();
        } while (accept(Tok::Comma));
        expect(Tok::Colon);
        d.type = parseType();
        if (accept(Tok::Eq))
            d.value = parseInitialValue();
        expect(Tok::Semi);
        decls.push_back(std::move(d));
    }
}

// Each type name gets its own declaration; the type itself may nest arbitrarily through parseType.
void Parser::parseTypes(std::vector<AstDecl>& decls)
{
    while (at(Tok::Ident)) {
        AstDecl d(AstDecl::Type, cur().pos);
        d.names << expectIdent();
        expect(Tok::Eq);
        d.type = parseType();
        expect(Tok::Semi);
        decls.push_back(std::move(d));
    }
}

// The value of a typed constant or an initialised variable, and each element of
// one. The type is only known to the compiler, so "(" starts an array or record
// value when what follows reads as one and the value ends after its ")";
// otherwise it is an expression in parentheses, as in "(1 + 2) * 3".
ExprP Parser::parseInitialValue()
{
    // Without "(" it can only be a scalar expression.
    if (!at(Tok::LParen))
        return parseExpr();
    const int start = m_i;
    // "( ident :" can only open a record value, so for records a parse error is real and is
    // rethrown instead of retried as an expression.
    const bool record = peekTok().kind == Tok::Ident && peekTok(2).kind == Tok::Colon;
    // Guards unwound by a caught exception have already lowered m_depth, so only m_i needs to be
    // reset here.
    try {
        ExprP v = parseStructuredValue();
        // The structured reading is kept only when it is followed by ";", "," or ")". For "(1 + 2)
        // * 3" the one-element list is followed by "*", so the cursor returns to "(" and the whole
        // thing is reparsed as an expression. "(5);" stays a one-element ConstList.
        if (record || at(Tok::Semi) || at(Tok::Comma) || at(Tok::RParen))
            return v;
    } catch (const CompileError&) {
        if (record)
            throw;
    }
    // Rewinds to the "(" recorded before the attempt.
    m_i = start;
    return parseExpr();
}

// "(a: 1; b: (2, 3))" becomes a RecordConst of FieldInit nodes, each holding its value. Anything
// else becomes a ConstList, which may be empty "()". Values recurse through parseInitialValue, so
// they can nest.
ExprP Parser::parseStructuredValue()
{
    DepthGuard guard(*this);
    const SourcePos pos = cur().pos;
    expect(Tok::LParen);
    if (at(Tok::Ident) && peekTok().kind == Tok::Colon) {
        auto rec = std::make_unique<AstExpr>(AstExpr::RecordConst, pos);
        while (at(Tok::Ident)) {
            auto field = std::make_unique<AstExpr>(AstExpr::FieldInit, cur().pos);
            field->text = expectIdent();
            field->lower = field->text.toLower();
            expect(Tok::Colon);
            field->kids.push_back(parseInitialValue());
            rec->kids.push_back(std::move(field));
            // Fields are separated by ";". A trailing ";" before ")" is allowed, because the loop
            // then sees ")" rather than an identifier.
            if (!accept(Tok::Semi))
                break;
        }
        expect(Tok::RParen);
        return rec;
    }
    auto list = std::make_unique<AstExpr>(AstExpr::ConstList, pos);
    if (!at(Tok::RParen)) {
        do {
            list->kids.push_back(parseInitialValue());
        } while (accept(Tok::Comma));
    }
    expect(Tok::RParen);
    return list;
}

// The current token must be "procedure" or "function". It is consumed without a check, and
// anything other than "function" makes a procedure.
std::unique_ptr<AstRoutine> Parser::parseRoutineHeading()
{
    auto r = std::make_unique<AstRoutine>();
    r->pos = cur().pos;
    r->isFunction = at(Tok::KwFunction);
    ++m_i;
    r->name = expectIdent();
    // Empty parentheses "()" are allowed and give no parameters.
    if (accept(Tok::LParen)) {
        if (!at(Tok::RParen))
            parseParams(r->params);
        expect(Tok::RParen);
    }
    if (r->isFunction) {
        expect(Tok::Colon);
        r->result = parseType();
    }
    return r;
}

// Groups are separated by ";", each with an optional mode, one or more names, a type and a
// default. For "nDigits: integer = 2" the default expression is stored in def.
void Parser::parseParams(std::vector<AstParam>& params)
{
    do {
        AstParam p;
        p.pos = cur().pos;
        if (accept(Tok::KwVar))
            p.mode = ParamMode::Var;
        else if (accept(Tok::KwConst))
            p.mode = ParamMode::Const;
        else if (accept(Tok::KwOut))
            p.mode = ParamMode::Out;
        do {
            p.names << expectIdent();
        } while (accept(Tok::Comma));
        // Only var, const and out parameters may be untyped.
        if (accept(Tok::Colon))
            p.type = parseType();
        else if (p.mode == ParamMode::Value)
            failExpected("':'");
        if (accept(Tok::Eq))
            p.def = parseExpr();
        params.push_back(std::move(p));
    } while (accept(Tok::Semi));
}

// Alternatives are tried in order. An identifier not followed by ".." is a named type, so
// "Low..High" with named constants falls through to the subrange at the end. "packed" is accepted
// and ignored.
TypeP Parser::parseType()
{
    DepthGuard guard(*this);
    const SourcePos pos = cur().pos;
    accept(Tok::KwPacked);
    if (at(Tok::Ident) && peekTok().kind != Tok::DotDot) {
        auto t = std::make_unique<AstType>(AstType::Named, pos);
        t->name = expectIdent();
        // For "Unit.Type" only the last identifier is kept.
        while (accept(Tok::Dot)) // Unit.Type
            t->name = expectIdent();
        // "string[N]": the length expression is parsed and dropped.
        if (t->name.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0 && accept(Tok::LBracket)) {
            parseExpr(); // short string length: plain String here
            expect(Tok::RBracket);
        }
        return t;
    }
    // Enumerations take optional explicit values; enumValues holds nullptr where none was written,
    // so the two lists stay the same length.
    if (accept(Tok::LParen)) {
        auto t = std::make_unique<AstType>(AstType::Enum, pos);
        do {
            t->enumNames << expectIdent();
            t->enumValues.push_back(accept(Tok::Eq) ? parseExpr() : nullptr);
        } while (accept(Tok::Comma));
        expect(Tok::RParen);
        return t;
    }
    // With brackets this is a static array; without them it is "array of const" or a dynamic
    // array.
    if (accept(Tok::KwArray)) {
        if (accept(Tok::LBracket)) {
            auto t = std::make_unique<AstType>(AstType::Array, pos);
            do {
                // A dimension is either an ordinal type name (null bounds pair, type in dimTypes)
                // or "lo..hi" (bounds set, null in dimTypes). dims and dimTypes stay parallel, one
                // entry per dimension.
                if (at(Tok::Ident) && peekTok().kind != Tok::DotDot) {
                    t->dims.emplace_back(nullptr, nullptr);
                    t->dimTypes.push_back(parseType());
                } else {
                    ExprP lo = parseSimple();
                    expect(Tok::DotDot);
                    ExprP hi = parseSimple();
                    t->dims.emplace_back(std::move(lo), std::move(hi));
                    t->dimTypes.push_back(nullptr);
                }
            } while (accept(Tok::Comma));
            expect(Tok::RBracket);
            expect(Tok::KwOf);
            t->elem = parseType();
            return t;
        }
        expect(Tok::KwOf);
        if (accept(Tok::KwConst))
            return std::make_unique<AstType>(AstType::OpenArrayOfConst, pos);
        auto t = std::make_unique<AstType>(AstType::DynArray, pos);
        t->elem = parseType();
        return t;
    }
    if (accept(Tok::KwSet)) {
        expect(Tok::KwOf);
        auto t = std::make_unique<AstType>(AstType::Set, pos);
        t->elem = parseType();
        return t;
    }
    if (accept(Tok::KwRecord)) {
        auto t = std::make_unique<AstType>(AstType::Record, pos);
        // Fields are separated by ";" with an optional trailing one. Several names share one
        // AstField and its type.
        while (at(Tok::Ident)) {
            AstField f;
            do {
                f.names << expectIdent();
            } while (accept(Tok::Comma));
            expect(Tok::Colon);
            f.type = parseType();
            t->fields.push_back(std::move(f));
            if (!accept(Tok::Semi))
                break;
        }
        if (at(Tok::KwCase))
            fail(QStringLiteral("Variant records are not supported"));
        expect(Tok::KwEnd);
        return t;
    }
    // The parameter list and result type are parsed only to be skipped; the node keeps just
    // isFunction.
    if (at(Tok::KwProcedure) || at(Tok::KwFunction)) {
        auto t = std::make_unique<AstType>(AstType::Procedural, pos);
        t->isFunction = at(Tok::KwFunction);
        ++m_i;
        if (accept(Tok::LParen)) {
            std::vector<AstParam> ignored;
            if (!at(Tok::RParen))
                parseParams(ignored);
            expect(Tok::RParen);
        }
        if (t->isFunction) {
            expect(Tok::Colon);
            parseType();
        }
        // "of object" consumes one identifier without checking its text.
        if (accept(Tok::KwOf))
            expectIdent(); // of object
        return t;
    }
    if (at(Tok::KwClass))
        fail(QStringLiteral("Class declarations are not supported in scripts"));
    // Subrange of constants.
    auto t = std::make_unique<AstType>(AstType::Subrange, pos);
    // The bounds use parseSimple, not parseExpr. In "var x: 1..10 = 5;" this leaves "= 5" for
    // parseVars instead of reading "10 = 5" as a comparison.
    t->low = parseSimple();
    expect(Tok::DotDot);
    t->high = parseSimple();
    return t;
}

// ---- statements ----

StmtP Parser::parseCompound()
{
    // The begin…end becomes a Block whose body is the statement list.
    auto s = std::make_unique<AstStmt>(AstStmt::Block, cur().pos);
    expect(Tok::KwBegin);
    parseStatementList(s->body, {Tok::KwEnd});
    expect(Tok::KwEnd);
    return s;
}

// Statements are separated by ";". A ";" right before an ender is allowed, and ";;" yields an
// Empty statement. A missing ";" is an error unless the next token ends the list, so "begin a; b
// end" parses while "begin a b end" does not.
void Parser::parseStatementList(std::vector<StmtP>& out, std::initializer_list<Tok> enders)
{
    auto isEnder = [&] {
        for (Tok e : enders)
            if (at(e))
                return true;
        return false;
    };
    for (;;) {
        if (isEnder())
            return;
        out.push_back(parseStatement());
        if (accept(Tok::Semi))
            continue;
        if (isEnder())
            return;
        failExpected("';'");
    }
}

// Tokens that can only follow a statement yield an Empty node without being consumed, so "if c
// then else x" and "begin ; end" parse.
StmtP Parser::parseStatement()
{
    DepthGuard guard(*this);
    const SourcePos pos = cur().pos;
    switch (cur().kind) {
    case Tok::KwBegin: return parseCompound();
    case Tok::KwIf: return parseIf();
    case Tok::KwCase: return parseCase();
    case Tok::KwFor: return parseFor();
    case Tok::KwWhile: return parseWhile();
    case Tok::KwRepeat: return parseRepeat();
    case Tok::KwWith: return parseWith();
    case Tok::KwTry: return parseTry();
    case Tok::KwRaise: return parseRaise();
    case Tok::Semi:
    case Tok::KwEnd:
    case Tok::KwElse:
    case Tok::KwUntil:
    case Tok::KwExcept:
    case Tok::KwFinally: return std::make_unique<AstStmt>(AstStmt::Empty, pos);
    case Tok::KwGoto: fail(QStringLiteral("goto is not supported"));
    default: break;
    }
    // Anything else starts with an expression. A following ":=" makes an Assign with [target,
    // value]. Otherwise the expression, whether a bare "Foo" or "Foo(1)", is wrapped as a Call
    // without checking that it is one.
    ExprP lhs = parseExpr();
    if (accept(Tok::Assign)) {
        auto s = std::make_unique<AstStmt>(AstStmt::Assign, pos);
        s->exprs.push_back(std::move(lhs));
        s->exprs.push_back(parseExpr());
        return s;
    }
    auto s = std::make_unique<AstStmt>(AstStmt::Call, pos);
    s->exprs.push_back(std::move(lhs));
    return s;
}

// body[0] holds the then branch and body[1] the else branch. An else binds to the nearest if,
// because the inner parseIf accepts it first.
StmtP Parser::parseIf()
{
    auto s = std::make_unique<AstStmt>(AstStmt::If, cur().pos);
    expect(Tok::KwIf);
    s->exprs.push_back(parseExpr());
    expect(Tok::KwThen);
    s->body.push_back(parseStatement());
    if (accept(Tok::KwElse)) {
        s->hasElse = true;
        s->body.push_back(parseStatement());
    }
    return s;
}

// "1, 3..5: x" gives one branch whose labels are [1, Range(3, 5)]. The ";" after the last branch
// is optional, and the else part is a whole statement list kept in other.
StmtP Parser::parseCase()
{
    auto s = std::make_unique<AstStmt>(AstStmt::Case, cur().pos);
    expect(Tok::KwCase);
    s->exprs.push_back(parseExpr());
    expect(Tok::KwOf);
    while (!at(Tok::KwElse) && !at(Tok::KwEnd)) {
        AstCaseBranch b;
        do {
            ExprP lo = parseExpr();
            if (at(Tok::DotDot)) {
                auto r = std::make_unique<AstExpr>(AstExpr::Range, cur().pos);
                ++m_i;
                r->kids.push_back(std::move(lo));
                r->kids.push_back(parseExpr());
                b.labels.push_back(std::move(r));
            } else {
                b.labels.push_back(std::move(lo));
            }
        } while (accept(Tok::Comma));
        expect(Tok::Colon);
        b.body = parseStatement();
        s->branches.push_back(std::move(b));
        // Without ";", the case must continue with else or end; otherwise the expect below fails.
        if (!accept(Tok::Semi))
            break;
    }
    if (accept(Tok::KwElse)) {
        s->hasElse = true;
        parseStatementList(s->other, {Tok::KwEnd});
    }
    expect(Tok::KwEnd);
    return s;
}

// The loop variable is a plain identifier. "for x in c do" gives ForIn with exprs [var,
// collection]; the counting form gives For with exprs [var, start, end] and downto set for a
// descending loop.
StmtP Parser::parseFor()
{
    const SourcePos pos = cur().pos;
    expect(Tok::KwFor);
    auto var = std::make_unique<AstExpr>(AstExpr::Name, cur().pos);
    var->text = expectIdent();
    var->lower = var->text.toLower();
    if (accept(Tok::KwIn)) {
        auto s = std::make_unique<AstStmt>(AstStmt::ForIn, pos);
        s->exprs.push_back(std::move(var));
        s->exprs.push_back(parseExpr());
        expect(Tok::KwDo);
        s->body.push_back(parseStatement());
        return s;
    }
    auto s = std::make_unique<AstStmt>(AstStmt::For, pos);
    expect(Tok::Assign);
    s->exprs.push_back(std::move(var));
    s->exprs.push_back(parseExpr());
    if (accept(Tok::KwDownto))
        s->downto = true;
    else
        expect(Tok::KwTo);
    s->exprs.push_back(parseExpr());
    expect(Tok::KwDo);
    s->body.push_back(parseStatement());
    return s;
}

StmtP Parser::parseWhile()
{
    auto s = std::make_unique<AstStmt>(AstStmt::While, cur().pos);
    expect(Tok::KwWhile);
    s->exprs.push_back(parseExpr());
    expect(Tok::KwDo);
    s->body.push_back(parseStatement());
    return s;
}

// The body is the statement list itself, not a nested Block, and the condition follows "until".
StmtP Parser::parseRepeat()
{
    auto s = std::make_unique<AstStmt>(AstStmt::Repeat, cur().pos);
    expect(Tok::KwRepeat);
    parseStatementList(s->body, {Tok::KwUntil});
    expect(Tok::KwUntil);
    s->exprs.push_back(parseExpr());
    return s;
}

// "with a, b do" keeps each expression in order in exprs.
StmtP Parser::parseWith()
{
    auto s = std::make_unique<AstStmt>(AstStmt::With, cur().pos);
    expect(Tok::KwWith);
    do {
        s->exprs.push_back(parseExpr());
    } while (accept(Tok::Comma));
    expect(Tok::KwDo);
    s->body.push_back(parseStatement());
    return s;
}

// The protected part is a statement list ending at except or finally. A finally part goes into
// other.
StmtP Parser::parseTry()
{
    const SourcePos pos = cur().pos;
    expect(Tok::KwTry);
    std::vector<StmtP> body;
    parseStatementList(body, {Tok::KwExcept, Tok::KwFinally});
    if (accept(Tok::KwFinally)) {
        auto s = std::make_unique<AstStmt>(AstStmt::TryFinally, pos);
        s->body = std::move(body);
        parseStatementList(s->other, {Tok::KwEnd});
        expect(Tok::KwEnd);
        return s;
    }
    expect(Tok::KwExcept);
    auto s = std::make_unique<AstStmt>(AstStmt::TryExcept, pos);
    s->body = std::move(body);
    // "on" is an identifier, not a keyword, so an except part that starts with one is read as
    // handlers. Each handler is "on E: Class do stmt" or "on Class do stmt", they are separated by
    // ";", and an optional else list follows. Otherwise the except part is a plain statement list
    // in other.
    if (at(Tok::Ident) && cur().lower == QLatin1String("on")) {
        while (at(Tok::Ident) && cur().lower == QLatin1String("on")) {
            AstHandler h;
            h.pos = cur().pos;
            ++m_i;
            const QString first = expectIdent();
            if (accept(Tok::Colon)) {
                h.varName = first;
                h.className = expectIdent();
            } else {
                h.className = first;
            }
            expect(Tok::KwDo);
            h.body = parseStatement();
            s->handlers.push_back(std::move(h));
            if (!accept(Tok::Semi))
                break;
        }
        if (accept(Tok::KwElse)) {
            s->hasElse = true;
            parseStatementList(s->other, {Tok::KwEnd});
        }
    } else {
        parseStatementList(s->other, {Tok::KwEnd});
    }
    expect(Tok::KwEnd);
    return s;
}

// A bare "raise" (no exprs) is recognised by a following token that can end a statement. The "at"
// address is parsed and discarded.
StmtP Parser::parseRaise()
{
    auto s = std::make_unique<AstStmt>(AstStmt::Raise, cur().pos);
    expect(Tok::KwRaise);
    if (!at(Tok::Semi) && !at(Tok::KwEnd) && !at(Tok::KwElse) && !at(Tok::KwUntil) && !at(Tok::KwExcept)
        && !at(Tok::KwFinally)) {
        s->exprs.push_back(parseExpr());
        if (at(Tok::Ident) && cur().lower == QLatin1String("at")) { // raise X at Addr
            ++m_i;
            parseExpr();
        }
    }
    return s;
}

// ---- expressions ----

static bool isRelOp(Tok k)
{
    // "in" and "is" share the loosest level with the comparisons, so "a + 1 in s" groups as "(a +
    // 1) in s".
    return k == Tok::Eq || k == Tok::Ne || k == Tok::Lt || k == Tok::Gt || k == Tok::Le || k == Tok::Ge
        || k == Tok::KwIn || k == Tok::KwIs;
}

// Relational operators chain left to right: "a < b = c" becomes "(a < b) = c".
ExprP Parser::parseExpr()
{
    DepthGuard guard(*this);
    ExprP left = parseSimple();
    while (isRelOp(cur().kind)) {
        auto b = std::make_unique<AstExpr>(AstExpr::Binary, cur().pos);
        b->op = cur().kind;
        ++m_i;
        b->kids.push_back(std::move(left));
        b->kids.push_back(parseSimple());
        left = std::move(b);
    }
    return left;
}

// A leading sign covers the whole first term: "-a * b + c" becomes "(-(a * b)) + c". A leading "+"
// leaves no node.
ExprP Parser::parseSimple()
{
    DepthGuard guard(*this);
    ExprP left;
    if (at(Tok::Minus) || at(Tok::Plus)) {
        const Token& t = cur();
        ++m_i;
        ExprP term = parseTerm();
        if (t.kind == Tok::Minus) {
            auto u = std::make_unique<AstExpr>(AstExpr::Unary, t.pos);
            u->op = Tok::Minus;
            u->kids.push_back(std::move(term));
            left = std::move(u);
        } else {
            left = std::move(term);
        }
    } else {
        left = parseTerm();
    }
    while (at(Tok::Plus) || at(Tok::Minus) || at(Tok::KwOr) || at(Tok::KwXor)) {
        auto b = std::make_unique<AstExpr>(AstExpr::Binary, cur().pos);
        b->op = cur().kind;
        ++m_i;
        b->kids.push_back(std::move(left));
        b->kids.push_back(parseTerm());
        left = std::move(b);
    }
    return left;
}

// "as" shares this level with the multiplicative operators and groups left to right like them.
ExprP Parser::parseTerm()
{
    ExprP left = parseFactor();
    while (at(Tok::Star) || at(Tok::Slash) || at(Tok::KwDiv) || at(Tok::KwMod) || at(Tok::KwAnd)
           || at(Tok::KwShl) || at(Tok::KwShr) || at(Tok::KwAs)) {
        auto b = std::make_unique<AstExpr>(AstExpr::Binary, cur().pos);
        b->op = cur().kind;
        ++m_i;
        b->kids.push_back(std::move(left));
        b->kids.push_back(parseFactor());
        left = std::move(b);
    }
    return left;
}

// Integer and string literals, names, parenthesised expressions and set constructors take postfix
// selectors; real literals and nil do not. "not", a sign and "@" apply to one factor, which may
// carry its own selectors, so "not x.y" is "not (x.y)".
ExprP Parser::parseFactor()
{
    DepthGuard guard(*this);
    const Token& t = cur();
    switch (t.kind) {
    case Tok::IntLit: {
        auto e = std::make_unique<AstExpr>(AstExpr::IntLit, t.pos);
        e->ival = t.ival;
        ++m_i;
        return parsePostfix(std::move(e));
    }
    case Tok::RealLit: {
        auto e = std::make_unique<AstExpr>(AstExpr::RealLit, t.pos);
        e->dval = t.dval;
        ++m_i;
        return e;
    }
    case Tok::StrLit: {
        auto e = std::make_unique<AstExpr>(AstExpr::StrLit, t.pos);
        e->text = t.text;
        ++m_i;
        return parsePostfix(std::move(e));
    }
    case Tok::KwNil: {
        ++m_i;
        return std::make_unique<AstExpr>(AstExpr::Nil, t.pos);
    }
    case Tok::Ident: {
        auto e = std::make_unique<AstExpr>(AstExpr::Name, t.pos);
        e->text = t.text;
        e->lower = t.lower;
        ++m_i;
        return parsePostfix(std::move(e));
    }
    case Tok::LParen: {
        ++m_i;
        ExprP inner = parseExpr();
        expect(Tok::RParen);
        return parsePostfix(std::move(inner));
    }
    case Tok::LBracket: return parseSetCons();
    case Tok::KwNot: {
        auto u = std::make_unique<AstExpr>(AstExpr::Unary, t.pos);
        u->op = Tok::KwNot;
        ++m_i;
        u->kids.push_back(parseFactor());
        return u;
    }
    // Unlike the leading sign in parseSimple, this sign binds to one factor: "a * -b" becomes "a *
    // (-b)".
    case Tok::Minus:
    case Tok::Plus: {
        // "a * -b": a sign inside a term.
        const Tok op = t.kind;
        const SourcePos pos = t.pos;
        ++m_i;
        ExprP f = parseFactor();
        if (op == Tok::Plus)
            return f;
        auto u = std::make_unique<AstExpr>(AstExpr::Unary, pos);
        u->op = Tok::Minus;
        u->kids.push_back(std::move(f));
        return u;
    }
    case Tok::At: {
        auto u = std::make_unique<AstExpr>(AstExpr::AddrOf, t.pos);
        ++m_i;
        u->kids.push_back(parseFactor());
        return u;
    }
    // failExpected does not return, so no value is needed after the switch.
    default: failExpected("expression");
    }
}

// Selectors apply left to right: "a.b[1](x)" becomes Call(Index(Member(a, b), 1), x). "^" is
// consumed without adding a node.
ExprP Parser::parsePostfix(ExprP base)
{
    for (;;) {
        if (at(Tok::Dot)) {
            ++m_i;
            auto m = std::make_unique<AstExpr>(AstExpr::Member, cur().pos);
            m->text = expectIdent();
            m->lower = m->text.toLower();
            m->kids.push_back(std::move(base));
            base = std::move(m);
        } else if (at(Tok::LBracket)) {
            auto ix = std::make_unique<AstExpr>(AstExpr::Index, cur().pos);
            ++m_i;
            ix->kids.push_back(std::move(base));
            parseArgs(*ix, Tok::RBracket);
            base = std::move(ix);
        } else if (at(Tok::LParen)) {
            auto c = std::make_unique<AstExpr>(AstExpr::Call, cur().pos);
            ++m_i;
            // Marks that the call was written with parentheses, even empty ones.
            c->parens = true;
            c->kids.push_back(std::move(base));
            parseArgs(*c, Tok::RParen);
            base = std::move(c);
        } else if (at(Tok::Caret)) {
            ++m_i; // dereference: objects are references already
        } else {
            return base;
        }
    }
}

// Arguments follow the callee or base already held in kids[0]. An empty list is allowed.
void Parser::parseArgs(AstExpr& call, Tok close)
{
    if (accept(close))
        return;
    do {
        ExprP a = parseExpr();
        // Only inside parentheses does ":" start width and decimal parts: "x:10:2" becomes
        // WriteArg [x, 10, 2].
        if (close == Tok::RParen && at(Tok::Colon)) {
            // Write(x:width[:decimals])
            auto w = std::make_unique<AstExpr>(AstExpr::WriteArg, cur().pos);
            w->kids.push_back(std::move(a));
            while (accept(Tok::Colon))
                w->kids.push_back(parseExpr());
            a = std::move(w);
        }
        call.kids.push_back(std::move(a));
    } while (accept(Tok::Comma));
    expect(close);
}

// "[1, 3..5]" gives the element 1 plus a Range node; "[]" gives an empty set. Selectors may follow
// the closing bracket.
ExprP Parser::parseSetCons()
{
    auto s = std::make_unique<AstExpr>(AstExpr::SetCons, cur().pos);
    expect(Tok::LBracket);
    if (!accept(Tok::RBracket)) {
        do {
            ExprP lo = parseExpr();
            if (at(Tok::DotDot)) {
                auto r = std::make_unique<AstExpr>(AstExpr::Range, cur().pos);
                ++m_i;
                r->kids.push_back(std::move(lo));
                r->kids.push_back(parseExpr());
                s->kids.push_back(std::move(r));
            } else {
                s->kids.push_back(std::move(lo));
            }
        } while (accept(Tok::Comma));
        expect(Tok::RBracket);
    }
    return parsePostfix(std::move(s));
}

} // namespace velmora::script
