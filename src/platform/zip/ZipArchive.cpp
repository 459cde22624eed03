#include "platform/zip/ZipArchive.h"

#include <zip.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/stat.h>

#include <ctime>
#include <vector>

namespace ziparc {

struct ZipWriter::Impl
{
    ::zip_t* archive = nullptr;
    std::function<bool(double)> progress;
    bool cancelled = false;
    // The bytes of entries added from memory, kept until the archive is written.
    std::vector<QByteArray> buffers;
};

namespace {

QString TemporaryNameFor(const QString& finalPath)
{
    const QFileInfo info(finalPath);
    QString letters;
    for (int i = 0; i < 6; ++i)
        letters += QChar(u'A' + QRandomGenerator::global()->bounded(26));
    return info.dir().filePath(QStringLiteral(".Temp_") + letters + QStringLiteral(".ZIP.part"));
}

QString ZipErrorText(::zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

// The entry `entryName` added from `source` (null when it could not be
// made; freed when the entry is not added): its index, or -1 with the
// archive's error text in `error`.
zip_int64_t AddEntry(::zip_t* archive, zip_source_t* source, const QString& entryName, QString& error)
{
    if (!source) {
        error = ZipErrorText(archive);
        return -1;
    }
    const zip_int64_t index =
        zip_file_add(archive, entryName.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        error = ZipErrorText(archive);
    }
    return index;
}

} // namespace

ZipWriter::ZipWriter(QString finalPath) : m(std::make_unique<Impl>()), m_finalPath(std::move(finalPath)) {}

ZipWriter::~ZipWriter() { discard(); }

bool ZipWriter::open()
{
    m_tempPath = TemporaryNameFor(m_finalPath);
    int code = 0;
    m->archive = zip_open(QFile::encodeName(m_tempPath).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!m->archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        m_error = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return false;
    }
    return true;
}

bool ZipWriter::addFile(const QString& path, const QString& entryName)
{
    if (!m->archive)
        return false;
    const zip_int64_t index =
        AddEntry(m->archive, zip_source_file(m->archive, QFile::encodeName(path).constData(), 0, -1), entryName, m_error);
    if (index < 0)
        return false;
    zip_set_file_compression(m->archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    const QFileInfo info(path);
    zip_file_set_mtime(m->archive, static_cast<zip_uint64_t>(index),
                       static_cast<time_t>(info.lastModified().toSecsSinceEpoch()), 0);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        zip_file_set_external_attributes(m->archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(st.st_mode & 0xFFFF) << 16);
    return true;
}

bool ZipWriter::addBytes(const QByteArray& bytes, const QString& entryName, bool stored)
{
    if (!m->archive)
        return false;
    m->buffers.push_back(bytes);
    const QByteArray& kept = m->buffers.back();
    const zip_int64_t index = AddEntry(
        m->archive, zip_source_buffer(m->archive, kept.constData(), zip_uint64_t(kept.size()), 0), entryName, m_error);
    if (index < 0)
        return false;
    zip_set_file_compression(m->archive, static_cast<zip_uint64_t>(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                             stored ? 0 : 6);
    zip_file_set_mtime(m->archive, static_cast<zip_uint64_t>(index), std::time(nullptr), 0);
    return true;
}

bool ZipWriter::commit(const std::function<bool(double)>& progress)
{
    if (!m->archive)
        return false;
    m->progress = progress;
    m->cancelled = false;
    if (progress) {
        zip_register_progress_callback_with_state(
            m->archive, 0.01,
            [](::zip_t*, double done, void* user) {
                auto* impl = static_cast<Impl*>(user);
                if (impl->progress && !impl->progress(done))
                    impl->cancelled = true;
            },
            nullptr, m.get());
        zip_register_cancel_callback_with_state(
            m->archive, [](::zip_t*, void* user) { return static_cast<Impl*>(user)->cancelled ? 1 : 0; }, nullptr,
            m.get());
    }
    if (zip_close(m->archive) != 0) {
        m_cancelled = m->cancelled;
        m_error = m_cancelled ? QStringLiteral("Cancelled") : ZipErrorText(m->archive);
        zip_discard(m->archive);
        m->archive = nullptr;
        QFile::remove(m_tempPath);
        return false;
    }
    m->archive = nullptr;
    const QString fault = CheckZip(m_tempPath);
    if (!fault.isEmpty()) {
        m_error = fault;
        QFile::remove(m_tempPath);
        return false;
    }
    QFile::remove(m_finalPath);
    if (!QFile::rename(m_tempPath, m_finalPath)) {
        m_error = QStringLiteral("Cannot rename %1 to %2").arg(m_tempPath, m_finalPath);
        QFile::remove(m_tempPath);
        return false;
    }
    return true;
}

void ZipWriter::discard()
{
    if (m && m->archive) {
        zip_discard(m->archive);
        m->archive = nullptr;
    }
    if (!m_tempPath.isEmpty() && QFile::exists(m_tempPath))
        QFile::remove(m_tempPath);
}

QString CheckZip(const QString& path, QStringList* entries)
{
    int code = 0;
    ::zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return text;
    }
    QString fault;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count && fault.isEmpty(); ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (entries)
            *entries << QString::fromUtf8(name ? name : "");
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!file) {
            fault = ZipErrorText(archive);
            break;
        }
        zip_int64_t n = 0;
        while ((n = zip_fread(file, buffer.data(), static_cast<zip_uint64_t>(buffer.size()))) > 0) {
        }
        if (n < 0)
            fault = QString::fromUtf8(name ? name : "") + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(file));
        zip_fclose(file);
    }
    zip_discard(archive);
    return fault;
}

} // namespace ziparc
