/*
 * Declares the recursive-descent parser that turns a token vector into the AST. It keeps the
 * tokens, a cursor into them and the current nesting depth, and throws CompileError at the first
 * error.
 */
#pragma once
// Parser: tokens to syntax tree. Throws CompileError at the first error.

#include "script/ast.h"

namespace velmora::script {

class Parser {
public:
    explicit Parser(std::vector<Token> tokens);
    AstProgram parseProgram();
    // A routine heading alone, as built-in functions are declared
    // ("function qRound(dValue: double; nDigits: integer = 2): double").
    std::unique_ptr<AstRoutine> parseHeadingOnly();

private:
    const Token& cur() const { return m_toks[m_i]; }
    // Indexes past the end clamp to the last token, which the constructor ensures is End.
    const Token& peekTok(int n = 1) const { return m_toks[std::min(m_i + n, int(m_toks.size()) - 1)]; }
    bool at(Tok k) const { return cur().kind == k; }
    bool accept(Tok k);
    const Token& expect(Tok k);
    QString expectIdent();
    [[noreturn]] void fail(const QString& message) const;
    [[noreturn]] void failExpected(const char* what) const;

    void parseBlock(AstBlock& block, bool topLevel);
    void parseDeclSection(std::vector<AstDecl>& decls, bool topLevel);
    void parseConsts(std::vector<AstDecl>& decls);
    void parseVars(std::vector<AstDecl>& decls);
    void parseTypes(std::vector<AstDecl>& decls);
    ExprP parseInitialValue();
    ExprP parseStructuredValue();
    std::unique_ptr<AstRoutine> parseRoutineHeading();
    void parseParams(std::vector<AstParam>& params);
    TypeP parseType();

    StmtP parseStatement();
    StmtP parseCompound();
    void parseStatementList(std::vector<StmtP>& out, std::initializer_list<Tok> enders);
    StmtP parseIf();
    StmtP parseCase();
    StmtP parseFor();
    StmtP parseWhile();
    StmtP parseRepeat();
    StmtP parseWith();
    StmtP parseTry();
    StmtP parseRaise();

    ExprP parseExpr();
    ExprP parseSimple();
    ExprP parseTerm();
    ExprP parseFactor();
    ExprP parsePostfix(ExprP base);
    ExprP parseSetCons();
    void parseArgs(AstExpr& call, Tok close);

    // Counts nesting for recursive rules and throws once the depth exceeds the limit. The
    // destructor undoes the count on return or unwinding.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser);
        ~DepthGuard() { --p.m_depth; }
    };

    std::vector<Token> m_toks;
    // Index of the current token; only parseInitialValue moves it backwards.
    int m_i = 0;
    int m_depth = 0;
};

// Scans and parses a whole program.
AstProgram parseSource(const QString& source);

} // namespace velmora::script
