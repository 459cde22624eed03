#include "platform/report/PdfExport.h"

#include "platform/canvas/ImageCanvas.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportRenderer.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace report {

namespace {

QPageSize pageSizeOf(const PreparedPage& page)
{
    return QPageSize(QSizeF(page.size.width() / kUnitsPerMm, page.size.height() / kUnitsPerMm),
                     QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// The pages as Qt writes them: text in embedded subset fonts, compressed.
QByteArray qtPdf(const PreparedReport& report, const PdfOptions& options)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(int(kUnitsPerInch));
    writer.setTitle(options.title);
    writer.setCreator(options.creator);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!report.pages.empty())
        writer.setPageSize(pageSizeOf(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("The PDF writer could not start."));
    painter.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < report.pages.size(); ++i) {
        const PreparedPage& page = report.pages[i];
        if (i > 0) {
            writer.setPageSize(pageSizeOf(page));
            writer.newPage();
        }
        PainterCanvas canvas(painter, page.size.toSize());
        renderPage(page, canvas);
    }
    painter.end();
    return bytes;
}

void setInfo(QPDFObjectHandle& info, const char* key, const QString& value)
{
    if (!value.isEmpty())
        info.replaceKey(key, QPDFObjectHandle::newUnicodeString(value.toStdString()));
}

} // namespace

QByteArray pdfBytes(const PreparedReport& report, const PdfOptions& options)
{
    const QByteArray written = qtPdf(report, options);
    try {
        // The document information Qt cannot set, and the encryption.
        QPDF pdf;
        pdf.processMemoryFile("report.pdf", written.constData(), size_t(written.size()));
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        setInfo(info, "/Title", options.title);
        setInfo(info, "/Author", options.author);
        setInfo(info, "/Subject", options.subject);
        setInfo(info, "/Creator", options.creator);
        setInfo(info, "/Producer", options.producer);
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        if (!options.ownerPassword.isEmpty()) {
            const bool all = !options.printingOnly;
            const std::string user = options.userPassword.toStdString();
            const std::string owner = options.ownerPassword.toStdString();
            writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), true, all, all, all, all, all,
                                             qpdf_r3p_full, true);
        }
        writer.write();
        std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception& error) {
        throw ReportError(QStringLiteral("The PDF could not be finished: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

void writePdf(const PreparedReport& report, const QString& fileName, const PdfOptions& options)
{
    const QByteArray bytes = pdfBytes(report, options);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(QStringLiteral("The PDF file %1 could not be written: %2").arg(fileName, file.errorString()));
}

} // namespace report
