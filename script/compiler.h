/*
 * Declares the compiler whose single public entry, compile, takes a parsed AstProgram and returns
 * a Program the caller owns through unique_ptr, reporting errors by throwing CompileError. The
 * private methods split the work by syntax: declarations and routines, statements that return
 * StmtN, and expressions that return ExprN. State shared across those calls sits in members: the
 * with stack, the routines being compiled with their frame layouts, the owned frames and a loop
 * depth counter.
 */
#pragma once
// Turns a syntax tree into the executable node tree: resolves every name through
// the Resolver, lays out frames, checks argument counts and lvalues, inserts the
// conversions that typed assignments need, folds constant expressions.

#include "script/ast.h"
#include "script/program.h"
#include "script/resolver.h"

namespace velmora::script {

class Compiler {
public:
    // The Environment and Runtime are kept as references in m_env and m_rt, so both must outlive
    // the Compiler.
    Compiler(Environment& env, const HostSymbols& host, Runtime& rt);
    // Throws CompileError.
    std::unique_ptr<Program> compile(const AstProgram& ast);

private:
    struct WithEntry {
        int slot;
        int level;
        const Type* type;
    };

    // Fills bodies with Routine and AstRoutine pairs, the same two arguments compileRoutineBody
    // takes.
    void compileDecls(const std::vector<AstDecl>& decls, std::vector<std::pair<Routine*, const AstRoutine*>>& bodies);
    Routine* declareRoutine(const AstRoutine& r);
    void compileRoutineBody(Routine* r, const AstRoutine& ast);
    const Type* buildType(const AstType& t);
    Value constValue(const AstExpr& e, const Type* type = nullptr);
    Value evalConst(Expr* e);

    StmtN compileStmt(const AstStmt& s);
    StmtN compileAssign(const AstStmt& s);
    StmtN compileCallStmt(const AstStmt& s);
    StmtN compileFor(const AstStmt& s);
    StmtN compileCase(const AstStmt& s);
    StmtN compileWith(const AstStmt& s);
    StmtN compileTry(const AstStmt& s);
    StmtN compileBlock(const std::vector<StmtP>& body);
    void fillBlock(BlockStmt& block, const std::vector<StmtP>& body);
    StmtN compileWrite(const AstExpr* call, bool newline);

    ExprN compileExpr(const AstExpr& e);
    ExprN compileName(const AstExpr& e, bool asCallee);
    ExprN compileBinary(const AstExpr& e);
    ExprN compileCall(const AstExpr& callee, const std::vector<const AstExpr*>& args, const AstExpr& site, bool parens);
    ExprN compileMember(const AstExpr& e);
    ExprN compileIndex(const AstExpr& e);
    ExprN compileLValue(const AstExpr& e);
    ExprN compileIntrinsic(const QString& lower, const std::vector<const AstExpr*>& args, const AstExpr& site, bool* handled);
    ExprN symbolExpr(const Symbol& sym, const AstExpr& site);
    ExprN withMember(const QString& lower, const QString& name, const AstExpr& site, bool* found);
    ExprN resultVar(const AstExpr& site, Routine* r, bool* found);
    ExprN convertTo(ExprN e, const Type* t);
    ExprN argFor(const AstExpr& a, const Type* ptype, ParamMode mode);
    ExprN fold(ExprN e);
    ExprN localExpr(int level, int slot, bool isRef);

    // Declared noreturn, so a caller can end any branch with it without returning a value.
    [[noreturn]] void fail(const QString& message, SourcePos pos) const;

    Environment& m_env;
    Runtime& m_rt;
    Resolver m_res;
    Program* m_prog = nullptr;
    std::vector<WithEntry> m_with;
    std::vector<std::pair<Routine*, FrameLayout*>> m_routineStack; // routines being compiled
    // Owns each FrameLayout through unique_ptr, so layouts live as long as the Compiler;
    // m_routineStack holds only raw pointers to layouts.
    std::vector<std::unique_ptr<FrameLayout>> m_frames;
    int m_loopDepth = 0;
};

} // namespace velmora::script
