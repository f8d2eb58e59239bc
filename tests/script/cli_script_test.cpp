// velmora-cli script FILE DIR on a company made by velmora-cli init --demo: the
// script reads the company's tables; errors give "line:column: message" on
// standard error and exit 1 (compile) or 2 (run time). `script run` still calls a
// function of a script without a company. Halt(n) and RunError(n) exit with n.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CliRun {
    int code = -1;
    QString out, err;
};

// Standard error without Qt's own start-up notices (QStandardPaths...).
CliRun cli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(VELMORA_CLI), args);
    p.waitForFinished(60000);
    QStringList err = QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'));
    err.removeIf([](const QString& l) { return l.startsWith(QLatin1String("QStandardPaths:")); });
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), err.join(QLatin1Char('\n'))};
}

QString write(const QTemporaryDir& dir, const char* name, const char* text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

TEST(CliScript, RunsAgainstACompanyAndReportsErrors)
{
    QTemporaryDir dir;
    const QString company = dir.filePath(QStringLiteral("empresa"));
    ASSERT_EQ(cli({QStringLiteral("init"), company, QStringLiteral("--demo")}).code, 0);

    const QString ok = write(dir, "ok.pas",
                             "begin\n"
                             "  QR1.SQL.Text := 'SELECT COUNT(*) AS N FROM CLIENTES';\n"
                             "  QR1.Open;\n"
                             "  WriteLn(QR1.FieldByName('N').AsInteger > 0, ' ', QueryClientes.Active);\n"
                             "  WriteLn(QueryConfiguracion.FieldByName('EtiquetaIVA').AsString);\n"
                             "end.\n");
    CliRun r = cli({QStringLiteral("script"), ok, company});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "TRUE TRUE\nIVA\n");

    const QString bad = write(dir, "bad.pas", "begin\n  QR1.FieldByName('X').AsString;\nend.\n");
    r = cli({QStringLiteral("script"), bad, company});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err.toStdString(), "2:3: QR1: no se encuentra el campo 'X'.\n");

    const QString syntax = write(dir, "syntax.pas", "begin\n  WriteLn(1\nend.\n");
    r = cli({QStringLiteral("script"), syntax, company});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("3:1: "))) << r.err.toStdString();

    // Without a company the data module's objects are unknown names.
    r = cli({QStringLiteral("script"), ok});
    EXPECT_EQ(r.code, 1);

    r = cli({QStringLiteral("script"), ok, dir.filePath(QStringLiteral("no-company"))});
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.out.isEmpty());

    const QString fn = write(dir, "fn.pas", "function Doble(s: string): string; begin Result := s + s; end;\n");
    r = cli({QStringLiteral("script"), QStringLiteral("run"), fn, QStringLiteral("Doble"), QStringLiteral("ab")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.toStdString(), "abab\n");
}

TEST(CliScript, QuestionsNobodyCanAnswerAreDeclined)
{
    // Standard input is a pipe, not a terminal: nobody is there to say Yes.
    QTemporaryDir dir;
    const QString script = write(dir, "ask.pas",
                                 "begin\n"
                                 "  WriteLn(qMsg('¿Seguro?', 0, 0));\n"
                                 "  WriteLn(MessageDlg('¿Borrar?', mtConfirmation, mbYesNoCancel, 0));\n"
                                 "  WriteLn(InputBox('Clave', 'Escriba', 'nada'));\n"
                                 "  WriteLn(qGetPlainText('{\\rtf1\\ansi Hola {\\b mundo}}'));\n"
                                 "end.\n");
    const CliRun r = cli({QStringLiteral("script"), QStringLiteral("run"), script});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "¿Seguro?\n7\n¿Borrar?\n2\nnada\nHola mundo\n");
}

TEST(CliScript, HaltAndRunErrorEndWithTheirExitCode)
{
    QTemporaryDir dir;
    struct Case {
        const char* text;
        QStringList function; // FUNCTION [ARG] of `script run`
        int code;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"begin\n  WriteLn('a');\n  Halt;\n  WriteLn('b');\nend.\n", {}, 0, "a\n", ""},
        {"begin\n  WriteLn('a');\n  try Halt(3) finally WriteLn('f') end;\nend.\n", {}, 3, "a\n", ""},
        {"begin\n  try\n    RunError(201);\n  except\n    WriteLn('caught');\n  end;\nend.\n", {}, 201, "",
         "3:5: Runtime error 201\n"},
        // A function that halts prints no result.
        {"function F(s: string): string; begin Result := s; Halt(4); end;\n", {QStringLiteral("F"), QStringLiteral("x")}, 4, "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString file = write(dir, QByteArray("halt" + QByteArray::number(++n) + ".pas").constData(), c.text);
        const CliRun r = cli(QStringList{QStringLiteral("script"), QStringLiteral("run"), file} + c.function);
        EXPECT_EQ(r.code, c.code) << c.text;
        EXPECT_EQ(r.out.toStdString(), c.out) << c.text;
        EXPECT_EQ(r.err.toStdString(), c.err) << c.text;
    }
}

} // namespace
