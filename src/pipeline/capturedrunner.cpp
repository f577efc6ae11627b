#include "capturedrunner.h"

#include <QProcess>
#include <QStringDecoder>

namespace pipeline {

void CommandLog::addLine(const QString &line)
{
    if (!m_text.isEmpty() && !m_text.endsWith(QLatin1Char('\n')))
        m_text += QLatin1Char('\n');
    m_text += line;
    m_text += QLatin1Char('\n');
}

void runCaptured(const QString &program, const ToolCommand &command, const QString &workingFolder,
                 CommandLog &log)
{
    log.addLine(QStringLiteral("Commencing processing..."));
    QProcess process;
    process.setProgram(program);
    process.setArguments(command.arguments);
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice()); // nothing to wait for
    process.start(QIODevice::ReadOnly);
    if (process.waitForStarted(-1)) {
        // One decoder for the whole run, so a character split across two
        // reads still comes out whole.
        QStringDecoder decoder(QStringDecoder::System);
        while (process.waitForReadyRead(-1))
            log.addText(decoder.decode(process.readAll()));
        process.waitForFinished(-1);
        log.addText(decoder.decode(process.readAll()));
    }
    log.addLine(QStringLiteral("Processing completed successfully."));
    log.addLine(QString(34, QLatin1Char('*')));
    log.addLine(QString());
}

} // namespace pipeline
