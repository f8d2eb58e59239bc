/*
 * Turns one Access-dialect statement into backend SQL, trying three paths in order on a single
 * token list. A CREATE SEARCH INDEX statement is recognised from its tokens alone and returned
 * with empty SQL. Otherwise the parser and emitter build the statement. When the parser gives
 * nothing or the emitter yields empty SQL, passThrough rewrites the tokens one by one. Schema
 * lookups only swap a name for its stored spelling and are skipped when no schema is given.
 */
#include "data/sql/access_translator.h"

#include "data/sql/function_mapping.h"
#include "data/sql/sql_emitter.h"
#include "data/sql/sql_parser.h"
#include "data/sql/sql_tokenizer.h"

namespace velmora::sql {

namespace {

QString quoted(const QString& value)
{
    // Doubles each single quote so the text stays one literal: O'Neil becomes 'O''Neil'.
    QString v = value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// The stored spelling of a name that matches a table or a column of the schema.
QString knownName(const QString& word, const SchemaInfo* schema)
{
    // Without a schema no name is known, so the caller keeps the spelling written.
    if (!schema)
        return {};
    // Tables are tried before columns, so a word naming both takes the table's spelling.
    const QString table = schema->tableName(word);
    if (!table.isEmpty())
        return table;
    // Columns are compared case-insensitively, table by table; the first match in the order
    // tables() gives wins.
    for (const QString& t : schema->tables()) {
        for (const ColumnInfo& c : schema->columns(t)) {
            if (c.name.compare(word, Qt::CaseInsensitive) == 0)
                return c.name;
        }
    }
    return {};
}

// A statement the parser does not know: written token by token with only the
// lexical forms translated (names, literals, parameters), so that the database
// sees the construct it does not know and reports it in its own words.
TranslatedStatement passThrough(const QString& sqlText, const QList<Token>& tokens, Backend backend,
                                const SchemaInfo* schema)
{
    TranslatedStatement out;
    QString sql;
    QStringList params;
    for (int i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens.at(i);
        // Tokens after End are never written.
        if (t.kind == TokenKind::End)
            break;
        // A space is put back only where the source had one, and never before the first token.
        if (!sql.isEmpty() && t.spaceBefore)
            sql += QLatin1Char(' ');
        switch (t.kind) {
        case TokenKind::Bracketed: {
            const QString known = knownName(t.text, schema);
            sql += quoteIdentifier(known.isEmpty() ? t.text : known, backend);
            break;
        }
        case TokenKind::Identifier: {
            // A word followed by "(" is a function call; its name stays unquoted so the backend
            // resolves it as a function.
            const bool call = i + 1 < tokens.size() && tokens.at(i + 1).is("(");
            // TRUE and FALSE become 1 and 0, the values Yes/No columns store.
            if (t.isWord("TRUE") || t.isWord("FALSE")) {
                sql += t.isWord("TRUE") ? QStringLiteral("1") : QStringLiteral("0");
                break;
            }
            // Calls and reserved words skip the lookup, so a keyword that happens to match a
            // column name is not quoted.
            const QString known = call || isReservedWord(t.text) ? QString() : knownName(t.text, schema);
            sql += known.isEmpty() ? t.text : quoteIdentifier(known, backend);
            break;
        }
        case TokenKind::String:
            sql += quoted(t.text);
            break;
        case TokenKind::Date: {
            // A date that normalizeAccessDate cannot read is quoted as written; on PostgreSQL the
            // TIMESTAMP prefix types the literal.
            const QString stored = normalizeAccessDate(t.text);
            const QString lit = quoted(stored.isEmpty() ? t.text : stored);
            sql += backend == Backend::PostgreSQL ? QStringLiteral("TIMESTAMP ") + lit : lit;
            break;
        }
        // Each occurrence gets its own "?", so a name used twice is listed twice.
        case TokenKind::Parameter:
            sql += QLatin1Char('?');
            params << t.text;
            break;
        // An unnamed placeholder lists an empty name to keep the list aligned with the "?" marks.
        case TokenKind::Placeholder:
            sql += QLatin1Char('?');
            params << QString();
            break;
        case TokenKind::Operator:
            // Access's "&" concatenation becomes "||".
            sql += t.is("&") ? QStringLiteral("||") : t.text;
            break;
        default:
            // Any other token is copied from the source text by position and length, keeping its
            // original spelling.
            sql += sqlText.mid(t.pos, t.length);
            break;
        }
    }
    out.sql = sql;
    out.parameters = params;
    // Both flags come from the first token only; "(SELECT ...)" counts as returning rows.
    const Token& first = tokens.first();
    out.returnsRows = first.isWord("SELECT") || first.isWord("TRANSFORM") || first.is("(") || first.isWord("WITH")
                      || first.isWord("PARAMETERS");
    out.isSchemaChange = first.isWord("CREATE") || first.isWord("ALTER") || first.isWord("DROP");
    return out;
}

// "CREATE SEARCH INDEX ON [T]" (a final ";" allowed): the table as written, else empty.
QString searchIndexStatementTable(const QList<Token>& tokens)
{
    // Six tokens is the minimum: four words, the name and End; with a ";" End sits at index 6,
    // which the bound check covers.
    if (tokens.size() < 6 || !tokens[0].isWord("CREATE") || !tokens[1].isWord("SEARCH") || !tokens[2].isWord("INDEX")
        || !tokens[3].isWord("ON"))
        return {};
    const Token& name = tokens[4];
    if (name.kind != TokenKind::Bracketed && name.kind != TokenKind::Identifier)
        return {};
    int next = 5;
    if (tokens[next].is(";"))
        ++next;
    // Anything after the name other than one ";" gives empty, so the statement goes on to the
    // parser.
    return next < tokens.size() && tokens[next].kind == TokenKind::End ? name.text : QString();
}

} // namespace

TranslatedStatement translateAccessSql(const QString& accessSql, Backend backend, const SchemaInfo* schema,
                                       const TranslateOptions& options)
{
    const QList<Token> tokens = tokenizeAccessSql(accessSql, options.parseParameters);
    // Checked before parsing, since this statement is not SQL and produces no SQL text.
    if (const QString table = searchIndexStatementTable(tokens); !table.isEmpty()) {
        TranslatedStatement out;
        const QString stored = schema ? schema->tableName(table) : QString();
        // Uses the stored spelling when the schema knows the table, else the name as written.
        out.searchIndexTable = stored.isEmpty() ? table : stored;
        out.isSchemaChange = true;
        return out;
    }
    if (const auto statement = parseAccessStatement(tokens)) {
        const EmittedStatement e = emitStatement(*statement, backend, schema);
        // Empty SQL from the emitter is treated like a failed parse and falls through to
        // passThrough.
        if (!e.sql.isEmpty()) {
            TranslatedStatement out;
            out.sql = e.sql;
            out.parameters = e.parameters;
            out.returnsRows = e.returnsRows;
            out.isSchemaChange = e.isSchemaChange;
            // dropsFromTable is set only on SQLite, with a schema, and only when the schema knows
            // the table.
            if (backend == Backend::SQLite && schema
                && (statement->kind == Statement::DropTable || statement->kind == Statement::AlterDrop)) {
                const QString stored = schema->tableName(statement->table);
                if (!stored.isEmpty())
                    out.dropsFromTable = stored;
            }
            return out;
        }
    }
    return passThrough(accessSql, tokens, backend, schema);
}

} // namespace velmora::sql
