#include "data/services/desktop_mail_client.h"

#include "data/localization/shown_text.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

namespace velmora {

namespace {

// xdg-email decides within a moment; only a mail program that stays in the
// foreground (a client that was not running yet) keeps it longer.
constexpr int kVerdictMs = 3000;

// The reasons of xdg-email's exit codes.
Error failure(int exitCode, const QString& detail)
{
    switch (exitCode) {
    case 2:
        return Error(VTEXT("No se encuentra el archivo adjunto."), {}, detail);
    case 3:
        return Error(VTEXT("No hay ningún programa de correo configurado en el escritorio."), {}, detail);
    case 5:
        return Error(VTEXT("No se puede leer el archivo adjunto."), {}, detail);
    default:
        return Error(VTEXT("No se puede abrir el programa de correo."), {}, detail);
    }
}

// Waits for xdg-email to end, at most kVerdictMs. With an event loop running, the
// windows keep painting meanwhile (a mail client that was not running may take the
// whole wait); what the user types or clicks waits until the verdict is known, so
// that nothing runs twice.
bool waitForVerdict(QProcess& process)
{
    if (!QCoreApplication::instance())
        return process.waitForFinished(kVerdictMs);
    if (process.state() == QProcess::NotRunning)
        return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    limit.start(kVerdictMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return process.state() == QProcess::NotRunning;
}

} // namespace

QStringList splitMailList(const QString& list)
{
    QStringList out;
    for (const QString& part : list.split(QLatin1Char(';'))) {
        const QString entry = part.trimmed();
        if (!entry.isEmpty())
            out << entry;
    }
    return out;
}

QStringList xdgEmailArguments(const MailMessage& message)
{
    QStringList args{QStringLiteral("--utf8")};
    const auto addresses = [&args](const char* option, const QString& list) {
        for (const QString& address : splitMailList(list))
            if (address != kRecipientPlaceholder)
                args << QString::fromLatin1(option) << address;
    };
    addresses("--to", message.to);
    addresses("--cc", message.cc);
    addresses("--bcc", message.bcc);
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    for (const QString& file : message.attachments)
        if (!file.trimmed().isEmpty())
            args << QStringLiteral("--attach") << file;
    return args;
}

Status openInDesktopMailClient(const MailMessage& message)
{
    // Standard error goes to a file, not a pipe: a mail client left running must
    // never block on output nobody reads.
    QTemporaryFile errors;
    if (!errors.open())
        return Error(VTEXT("No se puede abrir el programa de correo."), {}, errors.errorString());
    auto* process = new QProcess;
    process->setProgram(QStringLiteral("xdg-email"));
    process->setArguments(xdgEmailArguments(message));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(errors.fileName());
    process->start();
    if (!process->waitForStarted(-1)) {
        const QString why = process->errorString();
        delete process;
        return Error(VTEXT("No se encuentra xdg-email, el programa que abre el correo del escritorio (paquete xdg-utils)."), {},
                     why);
    }
    if (!waitForVerdict(*process)) {
        // Deleting a running QProcess would kill the mail client: it goes when it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return Status::success();
    }
    const bool crashed = process->exitStatus() != QProcess::NormalExit;
    const int code = process->exitCode();
    delete process;
    if (!crashed && code == 0)
        return Status::success();
    QString detail = QString::fromLocal8Bit(errors.readAll()).trimmed();
    if (detail.isEmpty())
        detail = crashed ? QStringLiteral("xdg-email crashed") : QStringLiteral("xdg-email: exit code %1").arg(code);
    return failure(crashed ? -1 : code, detail);
}

} // namespace velmora
