#include "sync/SyncEngine.h"

#include "core/DateText.h"
#include "core/Identifiers.h"
#include "core/PatientFileNames.h"
#include "core/RecordText.h"
#include "patients/PatientNotes.h"
#include "sync/LinkProtocol.h"
#include "sync/SyncedFiles.h"

#include <algorithm>

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QSysInfo>

using namespace syncrules;

namespace {

const QString KeyPcId = QStringLiteral("PCID");
const QString KeyLastSincro = QStringLiteral("LastSincro");
const QString KeyPending = QStringLiteral("FicherosPendientes");

QString Dna(const QString& text)
{
    return GetRegStr(text, QStringLiteral("Dna"));
}

// A patient's notes or private notes ("Datos\<id>_NOTAS.TXE", ".TXE2").
bool IsNotesFile(const QString& path)
{
    return path.startsWith(QStringLiteral("Datos\\"), Qt::CaseInsensitive)
           && (path.endsWith(patientfiles::NotesSuffix(), Qt::CaseInsensitive)
               || path.endsWith(patientfiles::PrivateNotesSuffix(), Qt::CaseInsensitive));
}

qint64 Ms(TDateTime t)
{
    return std::llround(t * 86400000.0);
}

bool Ok(const QString& reply)
{
    return reply.startsWith(u"Ok", Qt::CaseInsensitive);
}

// Replaces old by new in the value of one item only.
void ReplaceInItem(QString& text, const QString& item, const QString& old, const QString& neu)
{
    QString value = GetRegStr(text, item);
    if (value.contains(old)) {
        value.replace(old, neu);
        SetRegStr(text, item, value);
    }
}

} // namespace

SyncEngine::SyncEngine(SyncLocalSide& local, SyncRemoteSide& remote, QString pcid, SyncOptions options)
    : m_local(local), m_remote(remote), m_pcid(std::move(pcid)), m_options(std::move(options))
{
}

void SyncEngine::say(const QString& line) const
{
    if (log)
        log(line);
}

QString SyncEngine::localText(qint64 id)
{
    QString text = m_local.mainText(id);
    return text.isEmpty() ? m_local.deletedText(id) : text;
}

// ----- last-synchronisation times

TDateTime SyncEngine::GetFRUbyPcID()
{
    const QString local = m_local.mainText(IdLastManualSync);
    const TDateTime t = GetRegFloat(local, KeyLastSincro);
    if (GetRegStr(local, KeyPcId) != m_pcid || t == 0)
        return 0;
    const QList<qint64> ids = m_remote.lastSyncRecordIds(m_pcid);
    if (ids.isEmpty())
        return 0;
    const QString server = m_remote.getLine(ids.first());
    return SameMillisecond(GetRegFloat(server, KeyLastSincro), t) ? t : 0;
}

void SyncEngine::SetFRUbyPcID(TDateTime vNewFRU)
{
    const QList<qint64> ids = m_remote.lastSyncRecordIds(m_pcid);
    qint64 id = 0;
    QString text;
    if (!ids.isEmpty()) {
        id = ids.first();
        text = m_remote.getLine(id);
    }
    if (text.isEmpty()) {
        // The server draws the id, so two computers never take the same one.
        if (id == 0)
            id = m_remote.nextId(25000000);
        if (id == 0)
            return;
        text = QStringLiteral("|PCID:") + m_pcid + u'|';
    }
    SetRegFloat(text, KeyLastSincro, vNewFRU);
    if (!m_remote.postLine(id, text))
        return;
    m_local.post(IdLastManualSync, text, true);
}

TDateTime SyncEngine::BackgroundCutoff(TDateTime manual)
{
    const QString own = m_local.mainText(IdLastBackgroundSync);
    const TDateTime t = GetRegFloat(own, KeyLastSincro);
    if (GetRegStr(own, KeyPcId) == m_pcid && t > manual)
        return t;
    return manual;
}

void SyncEngine::StoreBackgroundTime(TDateTime t)
{
    QString text = m_local.mainText(IdLastBackgroundSync);
    if (GetRegStr(text, KeyPcId) != m_pcid)
        text = QStringLiteral("|PCID:") + m_pcid + u'|';
    SetRegFloat(text, KeyLastSincro, t);
    SetRegStr(text, KeyPending, m_pendingFiles.join(u'*'));
    m_local.post(IdLastBackgroundSync, text, true);
}

void SyncEngine::loadPending()
{
    const QString own = m_local.mainText(IdLastBackgroundSync);
    if (GetRegStr(own, KeyPcId) != m_pcid)
        return;
    for (const QString& path : GetRegStr(own, KeyPending).split(u'*', Qt::SkipEmptyParts))
        if (!m_pendingFiles.contains(path))
            m_pendingFiles << path;
}

// ----- the merge of one id

void SyncEngine::queue(qint64 id, const QString& text, const QString& serverText)
{
    QString out = text;
    if (m_options.sendOnly && KindOf(id) == 12)
        out = Anonymised(text, m_options.installationNumber, id);
    CdsCambiosAEnviar << qMakePair(id, out);
    // In the batch's transaction: should the pass end between the server's
    // commit and its answer, the next pass still knows what was sent.
    if (!m_options.sendOnly && !IsDeletion(out))
        m_local.setPendingAgreedText(id, out, serverText);
}

QString SyncEngine::agreedBase(qint64 id, const QString& R)
{
    // A text sent whose answer never came back (the pass was cut off) is
    // what the server took when the server holds it still, or a later text
    // that keeps some of the changes it carried (another computer took it
    // and changed it again). A server text older than it, or one without
    // any of its changes, means the sending never arrived: then the
    // server's text it was measured against is what both sides share, since
    // this computer took that text in.
    QString serverBefore;
    const QString pending = m_local.pendingAgreedText(id, &serverBefore);
    if (!pending.isEmpty()) {
        const qint64 mP = Ms(StampOf(pending));
        const qint64 mR = Ms(StampOf(R));
        if (mR == mP || (mR > mP && CarriesChangesOf(pending, serverBefore, R)))
            return pending;
        if (!serverBefore.isEmpty() && !IsDeletion(serverBefore))
            return serverBefore;
    }
    return m_local.agreedText(id);
}

void SyncEngine::takeConcerns(qint64 id, const QString& L, const QString& R)
{
    const qint64 open = IdRegistroActual.load();
    if (open <= 0)
        return;
    const QString openText = QString::number(open);
    if (id == open || GetRegStr(L, QStringLiteral("Ref")) == openText || GetRegStr(R, QStringLiteral("Ref")) == openText)
        IdRegistroConCambios = open;
}

void SyncEngine::ResuelveId(qint64 id, QString L, const QString& R)
{
    const QString idText = QString::number(id);
    // 1. Identity: a text without a token gets one, without a new stamp. A
    // deletion copy keeps its place in Borrados; its token lives in memory.
    if (!L.isEmpty() && Dna(L).isEmpty()) {
        SetRegStr(L, QStringLiteral("Dna"), NewShortId());
        if (!IsDeletion(L) && !m_local.mainText(id).isEmpty()) {
            m_local.post(id, L, true);
            L = m_local.mainText(id);
        }
        say(idText + QStringLiteral(" > Se añadió un nuevo DNA"));
    }
    // 2. Conflict: two different records under one id.
    const bool conflict = !L.isEmpty() && !R.isEmpty() && Dna(L) != Dna(R) && !MismoContenido(id, L, R);
    // 3. Local-only ids never merge.
    if (IsLocalOnlyId(idText))
        return;
    // 4. Stamps, compared to the millisecond.
    TDateTime tL = StampOf(L);
    const TDateTime tR = StampOf(R);
    qint64 mL = Ms(tL);
    const qint64 mR = Ms(tR);
    if (L.isEmpty() && R.isEmpty())
        return;

    // Both sides changed the record since they last agreed on it: merged
    // item by item, so neither side's change is lost; the text whose items
    // lost is kept. The merged text goes out stamped after both sides'
    // stamps, whatever this computer's clock says, so that no side takes its
    // own text for the newer one and undoes the merge.
    if (!conflict && !m_options.sendOnly && mL != mR && !L.isEmpty() && !R.isEmpty() && !IsDeletion(L)
        && !IsDeletion(R)) {
        const QString agreed = agreedBase(id, R);
        const qint64 mA = Ms(StampOf(agreed));
        const bool localNewer = mL > mR;
        // An older side that changed nothing but its stamp loses nothing.
        if (!agreed.isEmpty() && mA != mL && mA != mR && !SameButStamps(localNewer ? R : L, agreed)) {
            m_local.keepMergeLoser(id, localNewer ? R : L);
            QString merged = MergeItems(agreed, L, R, localNewer);
            SetRegFloat(merged, QStringLiteral("FechaRecUTC"), std::max({NowUtc(), tL, tR}) + 1.0 / 86400000.0);
            m_local.post(id, merged, true);
            merged = m_local.mainText(id);
            ++counters.mergedItems;
            ++counters.refreshLocal;
            ++counters.addRemote;
            ++counters.refreshRemote;
            queue(id, merged, R);
            say(idText + QStringLiteral(" > Cambiado en los dos lados: se combinan los campos"));
            // The files the merged text names, whichever side named them.
            fileStepOfText(id, merged);
            return;
        }
    }

    // The server still holds the agreed text and this computer changed it:
    // the local text is the change, even when a clock running ahead
    // elsewhere stamped the agreed text later than this computer's edit. It
    // goes out stamped after the server's text, so no side takes the agreed
    // text back.
    if (!conflict && !m_options.sendOnly && mL < mR && !L.isEmpty() && !R.isEmpty() && !IsDeletion(L)
        && !IsDeletion(R)) {
        const QString agreed = agreedBase(id, R);
        if (!agreed.isEmpty() && Ms(StampOf(agreed)) == mR && !SameButStamps(L, agreed)) {
            SetRegFloat(L, QStringLiteral("FechaRecUTC"), std::max(NowUtc(), tR) + 1.0 / 86400000.0);
            m_local.post(id, L, true);
            L = m_local.mainText(id);
            tL = StampOf(L);
            mL = Ms(tL);
        }
    }

    if (!conflict && (R.isEmpty() || mL > mR)) {
        // Send: Add REMOTE, and Delete REMOTE for a deletion, else Refresh REMOTE.
        ++counters.addRemote;
        ++(IsDeletion(L) ? counters.deleteRemote : counters.refreshRemote);
        queue(id, L, R);
        say(idText + QStringLiteral(" > Se prepara para enviar a la nube"));
    } else if (!conflict && !R.isEmpty() && (L.isEmpty() || mR > mL)) {
        // Take
        if (!m_options.sendOnly) {
            // Add LOCAL, or Delete LOCAL for a deletion carried out here.
            if (!IsDeletion(R)) {
                ++counters.addLocal;
                m_local.post(id, R, true);
                m_local.setAgreedText(id, R);
                say(idText + QStringLiteral(" > Se guarda en local como nuevo"));
                if (KindOf(id) == 15)
                    resetBalance(R);
                if (KindOf(id) == 11)
                    dropDoubledUser(id, R);
            } else if (!L.isEmpty() && !IsDeletion(L)) {
                ++counters.deleteLocal;
                // The deletion copy carries the server's text and stamp, so
                // the change is an echo on the next pass.
                m_local.deleteQuietly(id, R);
                say(idText + QStringLiteral(" > Se borra del Local"));
            }
            takeConcerns(id, L, R);
        }
    } else if (!conflict && mL == mR) {
        // Same
        if (GetRegFloat(L, QStringLiteral("FechaRecUtc")) == 0 && !IsDeletion(L) && !L.isEmpty()) {
            m_local.post(id, L, false);
            say(idText + QStringLiteral(" > Si no hay FRU la crea"));
        } else {
            // Both sides hold this text: it is the agreed one, also over an
            // agreed text that a pass cut off after sending left behind.
            if (!IsDeletion(L) && (m_local.agreedText(id) != L || !m_local.pendingAgreedText(id, nullptr).isEmpty()))
                m_local.setAgreedText(id, L);
            if (!m_full)
                return;
        }
    } else if (conflict && IsRenumberedKind(KindOf(id))) {
        relocate(id, L, R);
        return;
    } else if (conflict) {
        // Conflict of another kind: neither text changes.
    } else {
        throw SyncError(QStringLiteral("E520dsn: Error Message"));
    }
    fileStepOf(id, L, R, tL, tR);
}

void SyncEngine::dropDoubledUser(qint64 id, const QString& R)
{
    // A user is one person by name: two computers that each made the same
    // user keep the one of the lower id. The other is deleted as a change
    // of this computer, so its deletion reaches the others; its last text
    // stays with the deleted records.
    const QString name = GetRegStr(R, QStringLiteral("Nombre")).trimmed();
    if (name.isEmpty())
        return;
    for (qint64 other : m_local.idsOfKindContaining(11, QString())) {
        if (other == id)
            continue;
        const QString text = m_local.mainText(other);
        if (text.isEmpty() || GetRegStr(text, QStringLiteral("Nombre")).trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const qint64 doubled = std::max(id, other);
        if (m_local.deleteAsChange(doubled)) {
            ++counters.deleteLocal;
            say(QString::number(doubled) + QStringLiteral(" > Usuario repetido: se borra, queda ")
                + QString::number(std::min(id, other)));
        }
        if (doubled == id)
            return;
    }
}

void SyncEngine::resetBalance(const QString& R)
{
    const QString ref = GetRegStr(R, QStringLiteral("Ref"));
    if (ref.isEmpty())
        return;
    const QList<qint64> ids = m_local.idsOfKindContaining(16, QStringLiteral("|Ref:") + ref + u'|');
    if (ids.isEmpty())
        return;
    QString text = m_local.mainText(ids.first());
    if (GetRegStr(text, QStringLiteral("Importe")) == u"0,0000")
        return;
    SetRegStr(text, QStringLiteral("Importe"), QStringLiteral("0,0000"));
    m_local.post(ids.first(), text, false);
    say(QString::number(ids.first()) + QStringLiteral(" > Se borra el saldo del paciente para recalcular"));
}

void SyncEngine::fileStepOf(qint64 id, const QString& L, const QString& R, TDateTime tL, TDateTime tR)
{
    fileStepOfText(id, tR > tL ? R : L);
}

void SyncEngine::fileStepOfText(qint64 id, const QString& newer)
{
    const int kind = KindOf(id);
    if (kind == 12) {
        for (const QString& path : PatientFiles(QString::number(id)))
            syncFile(path);
    } else if (kind == 13) {
        const QString file = GetRegStr(newer, QStringLiteral("File"));
        if (!file.isEmpty())
            syncFile(QStringLiteral("Datos\\") + file);
    } else if (kind == 26) {
        const QString file = GetRegStr(newer, QStringLiteral("File"));
        if (!file.isEmpty())
            syncFile(file);
    }
}

void SyncEngine::syncFile(const QString& localPath)
{
    // A working layout stays on its computer (one registered by an older
    // version included), and is no refused name to log.
    if (syncfiles::IsWorkingLayout(localPath)) {
        m_pendingFiles.removeAll(localPath);
        return;
    }
    // Inside a batch's transaction the transfer waits for its end: the
    // record-store lock is never held across a server request.
    if (m_deferFiles) {
        if (!m_deferredFiles.contains(localPath))
            m_deferredFiles << localPath;
        return;
    }
    // A file stays on the pending list until its step is done, so a pass
    // cut off during the transfer leaves it for the next pass (whose echo
    // test would otherwise skip the record that names it).
    if (!m_pendingFiles.contains(localPath))
        m_pendingFiles << localPath;
    const FileStep step = SincronizaFichero(localPath, localPath);
    if (step == FileStep::Same || step == FileStep::Down || step == FileStep::Up)
        m_pendingFiles.removeAll(localPath);
}

void SyncEngine::savePending()
{
    QString text = m_local.mainText(IdLastBackgroundSync);
    if (GetRegStr(text, KeyPcId) != m_pcid)
        text = QStringLiteral("|PCID:") + m_pcid + u'|';
    const QString joined = m_pendingFiles.join(u'*');
    if (GetRegStr(text, KeyPending) == joined)
        return;
    SetRegStr(text, KeyPending, joined);
    m_local.post(IdLastBackgroundSync, text, true);
}

SyncEngine::FileStep SyncEngine::SincronizaFichero(const QString& localPath, const QString& remotePathIn)
{
    const QString remotePath = RutaRemota(remotePathIn);
    if (stopNow())
        return FileStep::Skipped;
    const qint32 a = m_local.fileAge(localPath);
    const qint32 r = m_remote.fileAge(remotePath);
    if (a == -1 && r == -1)
        return FileStep::Same;
    // The newer file wins. When the losing one had also changed since the
    // two sides last agreed on the file, its bytes are kept.
    const qint32 agreed = m_local.agreedFileAge(localPath);
    const auto changedSinceAgreed = [agreed](qint32 age) {
        return age != -1 && agreed != SyncLocalSide::AgeUnknown && age != agreed;
    };
    if (a == -1 || (r != -1 && a < r)) {
        if (m_options.sendOnly)
            return FileStep::Same;
        QByteArray bytes;
        if (!m_remote.download(remotePath, bytes))
            return FileStep::Failed;
        if (stopNow())
            return FileStep::Skipped;
        if (changedSinceAgreed(a)) {
            QByteArray losing;
            if (m_local.readFile(localPath, losing) && losing != bytes) {
                m_local.keepLosingFile(localPath, losing, a);
                if (IsNotesFile(localPath))
                    return keepBothNotes(localPath, remotePath, bytes, losing, true, a, r);
            }
        }
        if (!m_local.writeFile(localPath, bytes, r))
            return FileStep::Failed;
        m_local.setAgreedFileAge(localPath, r);
        say(QStringLiteral(" >> FileDown \"") + localPath + u'"');
        ++counters.filesDown;
        SyncProgress p;
        p.stage = SyncProgress::Stage::FileDown;
        p.file = localPath;
        report(p);
        return FileStep::Down;
    }
    if (r == -1 || r < a) {
        QByteArray bytes;
        if (!m_local.readFile(localPath, bytes))
            return FileStep::Failed;
        if (stopNow())
            return FileStep::Skipped;
        if (changedSinceAgreed(r)) {
            QByteArray losing;
            if (m_remote.download(remotePath, losing) && losing != bytes) {
                m_local.keepLosingFile(localPath, losing, r);
                if (IsNotesFile(localPath))
                    return keepBothNotes(localPath, remotePath, bytes, losing, false, a, r);
            }
        }
        if (!m_remote.upload(remotePath, bytes) || !m_remote.setFileAge(remotePath, a))
            return FileStep::Failed;
        m_local.setAgreedFileAge(localPath, a);
        say(QStringLiteral(" >> FileUp \"") + localPath + u'"');
        ++counters.filesUp;
        SyncProgress p;
        p.stage = SyncProgress::Stage::FileUp;
        p.file = localPath;
        report(p);
        return FileStep::Up;
    }
    if (agreed != a)
        m_local.setAgreedFileAge(localPath, a);
    return FileStep::Same;
}

SyncEngine::FileStep SyncEngine::keepBothNotes(const QString& localPath, const QString& remotePath, const QByteArray& kept,
                                               const QByteArray& other, bool otherIsLocal, qint32 a, qint32 r)
{
    // A patient's notes changed on both sides: the newer version stays on
    // top and the other follows it under a dated line that says where it
    // was written, so that no clinical note is lost; both computers get the
    // whole, with an age later than both versions'.
    const qint32 otherAge = otherIsLocal ? a : r;
    const QString where = otherIsLocal ? QSysInfo::machineHostName() : QStringLiteral("otro ordenador");
    const QString line = QStringLiteral(">>> Versión de la nota cambiada a la vez en ") + where + QStringLiteral(" (")
                         + wire::UtcFromFileAge(otherAge).toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                         + QStringLiteral("):");
    const QByteArray both = PatientNotes::WithOtherVersion(kept, other, line);
    const QDateTime later = wire::UtcFromFileAge(std::max(a, r)).addSecs(2);
    const qint32 age = wire::FileAgeFromUtc(std::max(QDateTime::currentDateTimeUtc(), later));
    if (!m_local.writeFile(localPath, both, age))
        return FileStep::Failed;
    // The server's version is in the local file now: should the upload fail,
    // the next pass only sends the whole again.
    m_local.setAgreedFileAge(localPath, r);
    if (stopNow())
        return FileStep::Skipped;
    if (!m_remote.upload(remotePath, both) || !m_remote.setFileAge(remotePath, age))
        return FileStep::Failed;
    m_local.setAgreedFileAge(localPath, age);
    ++counters.notesKeptBoth;
    ++counters.filesUp;
    say(QStringLiteral(" >> Nota cambiada en los dos lados, se guardan las dos versiones \"") + localPath + u'"');
    SyncProgress p;
    p.stage = SyncProgress::Stage::FileUp;
    p.file = localPath;
    report(p);
    return FileStep::Up;
}

// ----- relocation

void SyncEngine::relocate(qint64 old, QString L, const QString& R)
{
    const QString oldText = QString::number(old);
    const int kind = KindOf(old);
    say(oldText + QStringLiteral(" > Recolocar ID >> "));
    // 1. A new id free here and on the server.
    const qint64 neu = m_newIds.contains(old) ? m_newIds.take(old) : drawNewId(old);
    const QString newText = QString::number(neu);

    // 2. A kind-13 record whose attachment carries its id: the name follows.
    const QString oldFile = GetRegStr(L, QStringLiteral("File"));
    if (kind == 13 && !oldFile.isEmpty())
        ReplaceInItem(L, QStringLiteral("File"), oldText, newText);
    const QString newFile = GetRegStr(L, QStringLiteral("File"));
    SetRegStr(L, QStringLiteral("Id"), newText);

    // 3.-6. The moved record, everything that refers to it and the server's
    // record under the old id, in one transaction.
    bool written = false;
    QStringList movedFiles;
    m_local.inTransaction([&] {
        movedFiles.clear();
        written = m_local.post(neu, L, false);
        if (!written)
            return;
        ++counters.refreshLocal;
        say(oldText + QStringLiteral(" > Guarda con el Nuevo Id >> ") + newText);
        moveReferences(old, neu, movedFiles);
        if (IsDeletion(R)) {
            m_local.deleteQuietly(old, R);
            ++counters.deleteLocal;
            say(oldText + QStringLiteral(" > Borra en local, ya esta en la nube!! >> ") + newText);
        } else {
            // The server's text keeps its stamp: it is the same version here
            // and there.
            m_local.post(old, R, true);
            ++counters.refreshLocal;
            say(oldText + QStringLiteral(" > Graba con el nuevo id en local >> ") + newText);
        }
    });
    if (!written) {
        fileStepOf(old, L, R, StampOf(L), StampOf(R));
        return;
    }
    // Files move after the records are safely written.
    if (kind == 13 && newFile != oldFile) {
        if (m_local.copyFile(QStringLiteral("Datos\\") + oldFile, QStringLiteral("Datos\\") + newFile))
            m_local.deleteFile(QStringLiteral("Datos\\") + oldFile);
    }
    if (kind == 12) {
        for (const QString& suffix : PatientFileSuffixes()) {
            const QString from = QStringLiteral("Datos\\") + oldText + suffix;
            const QString to = QStringLiteral("Datos\\") + newText + suffix;
            if (m_local.fileAge(from) != -1 && m_local.copyFile(from, to)) {
                m_local.deleteFile(from);
                syncFile(to);
            }
        }
    }
    for (const QString& move : movedFiles) {
        const QString from = move.section(u'>', 0, 0);
        const QString to = move.section(u'>', 1, 1);
        if (m_local.copyFile(from, to)) {
            m_local.deleteFile(from);
            syncFile(to);
        }
    }
    // 5. The moved record travels in this batch.
    const QString moved = m_local.mainText(neu);
    queue(neu, moved, QString());
    ++counters.refreshRemote;
    if (IsDeletion(moved))
        ++counters.deleteRemote;
    say(oldText + QStringLiteral(" > Prepara con el nuevo id para enviar a a la nube >> ") + newText);
    // 7. Both attachments end up on both sides; a patient's files come back
    // under the old id from the server.
    if (kind == 13) {
        const QString rFile = GetRegStr(R, QStringLiteral("File"));
        if (!rFile.isEmpty())
            syncFile(QStringLiteral("Datos\\") + rFile);
        if (!newFile.isEmpty())
            syncFile(QStringLiteral("Datos\\") + newFile);
    } else if (kind == 12) {
        for (const QString& path : PatientFiles(oldText))
            syncFile(path);
    }
}

qint64 SyncEngine::drawNewId(qint64 old)
{
    for (int tries = 0; tries < 50; ++tries) {
        const qint64 candidate = m_local.nextId(old);
        if (candidate != old && m_remote.getLine(candidate).isEmpty())
            return candidate;
    }
    throw SyncError(QStringLiteral("E978: Not Find Id in \"NextID\""));
}

bool SyncEngine::IsConflict(qint64 id, const QString& L, const QString& R)
{
    // A text without a token gets a new one, which differs from the server's.
    return !L.isEmpty() && !R.isEmpty() && (Dna(L).isEmpty() || Dna(L) != Dna(R)) && !MismoContenido(id, L, R);
}

void SyncEngine::moveReferences(qint64 old, qint64 neu, QStringList& movedFiles)
{
    const QString o = QString::number(old);
    const QString n = QString::number(neu);
    auto moveItem = [&](int kind, const QString& item, const char* line) {
        for (qint64 id : m_local.idsOfKindContaining(kind, u'|' + item + u':' + o + u'|')) {
            QString text = m_local.mainText(id);
            SetRegStr(text, item, n);
            if (kind == 13) {
                const QString before = GetRegStr(text, QStringLiteral("File"));
                ReplaceInItem(text, QStringLiteral("File"), o, n);
                const QString after = GetRegStr(text, QStringLiteral("File"));
                if (after != before && !before.isEmpty())
                    movedFiles << QStringLiteral("Datos\\") + before + u'>' + QStringLiteral("Datos\\") + after;
            }
            m_local.post(id, text, false);
            ++counters.refreshLocal;
            say(QString::number(id) + QLatin1String(line) + n);
        }
    };
    switch (KindOf(old)) {
    case 12:
        moveItem(13, QStringLiteral("Ref"), " > Cambiar nombre del fichero!! >> ");
        moveItem(19, QStringLiteral("Ref"), " > Cambia la Ref En una Cita >> ");
        moveItem(15, QStringLiteral("Ref"), " > Cambia la Ref En un apunte >> ");
        // Laboratory values and characteristics of the patient refer to it too.
        moveItem(18, QStringLiteral("Ref"), " > Cambia la Ref En un parámetro >> ");
        moveItem(22, QStringLiteral("Ref"), " > Cambia la Ref En una Caracteristica >> ");
        moveItem(24, QStringLiteral("Ref"), " > Cambia la Ref En un CarFitness >> ");
        break;
    case 17:
        for (qint64 id : m_local.idsOfKindContaining(18, u'|' + o + u':')) {
            QString text = m_local.mainText(id);
            text.replace(u'|' + o + u':', u'|' + n + u':');
            m_local.post(id, text, false);
            ++counters.refreshLocal;
            say(QString::number(id) + QStringLiteral(" > Cambia la Ref En un parámetro >> ") + n);
        }
        break;
    case 21:
        moveItem(21, QStringLiteral("Padre"), " > Cambia la Ref En PatronCaracteristicas >> ");
        moveItem(22, QStringLiteral("IdCar"), " > Cambia la Ref En una Caracteristica >> ");
        break;
    case 23:
        moveItem(23, QStringLiteral("Padre"), " > Cambia la Ref En un PatronCarFitness >> ");
        moveItem(24, QStringLiteral("IdCar"), " > Cambia la Ref En un CarFitness >> ");
        break;
    default:
        break;
    }
}

// ----- registration of the masks' files

int SyncEngine::RegisterMaskFiles()
{
    QSet<QString> registered;
    for (qint64 id : m_local.idsOfKindContaining(26, QStringLiteral("|File:")))
        registered.insert(GetRegStr(m_local.mainText(id), QStringLiteral("File")).toLower());
    int added = 0;
    for (const QString& mask : RegistrationMasks()) {
        const QString folder = mask.left(mask.lastIndexOf(u'\\') + 1);
        for (const QString& name : m_local.filesOf(mask)) {
            const QString path = folder + name;
            if (syncfiles::IsWorkingLayout(path))
                continue;
            if (registered.contains(path.toLower()))
                continue;
            QString text;
            SetRegStr(text, QStringLiteral("File"), path);
            if (m_local.post(m_local.nextId(26000000), text, false)) {
                registered.insert(path.toLower());
                ++added;
            }
        }
    }
    return added;
}

// ----- one pass

SyncEngine::PassEnd SyncEngine::RunPass(TDateTime cutoff, TDateTime* startTime)
{
    m_full = cutoff == 0;
    m_lastFailure.clear();
    counters = {};
    loadPending();
    auto fail = [&](const QString& reply) {
        m_lastFailure = reply;
        say(reply);
        return PassEnd::Failed;
    };
    try {
        // The time to store afterwards comes from the server's clock, which
        // also dates the arrivals its change lists are made from.
        TDateTime start = m_remote.nowUtc();
        if (start <= 0)
            start = NowUtc();
        if (m_full)
            RegisterMaskFiles();

        // Remote change list.
        QMap<qint64, RemoteChange> remote;
        auto addRemote = [&](const QList<RemoteChange>& items) {
            for (const RemoteChange& c : items)
                if (!IsLocalOnlyId(QString::number(c.id)))
                    remote.insert(c.id, c);
        };
        if (m_options.background) {
            for (qint64 first = 0;; first += 101) {
                if (stopNow())
                    return PassEnd::Stopped;
                QByteArray block;
                const QString reply = m_remote.findChangesRT(cutoff, first, first + 100, block);
                if (!Ok(reply))
                    return fail(QStringLiteral("E580dsn: FindChanges >> ") + reply);
                const QList<RemoteChange> items = ParseRemoteChanges(block);
                addRemote(items);
                if (stopNow())
                    return PassEnd::Stopped;
                if (items.size() < 100)
                    break;
            }
        } else {
            for (qint64 offset = 0;;) {
                if (stopNow())
                    return PassEnd::Stopped;
                QByteArray block;
                QElapsedTimer page;
                page.start();
                const QString reply = m_remote.findChangesByTime(cutoff, offset, 300, block);
                if (!Ok(reply))
                    return fail(QStringLiteral("E580dsn: FindChanges >> ") + reply);
                const QList<RemoteChange> items = ParseRemoteChanges(block);
                if (items.isEmpty())
                    break;
                addRemote(items);
                offset += items.size();
                SyncProgress p;
                p.idsSoFar = offset;
                p.pageIds = items.size();
                p.pageMs = page.elapsed();
                report(p);
            }
        }

        // Local change list, with the echo test.
        QMap<qint64, LocalChangeRow> local;
        const TDateTime from = m_full ? 0 : cutoff - m_options.localScanMargin;
        auto echo = [&](qint64 id, TDateTime stamp, const QString& text) {
            auto it = remote.find(id);
            if (it != remote.end() && SameMillisecond(it->stamp, stamp) && it->dna == Dna(text)) {
                remote.erase(it);
                return true;
            }
            return false;
        };
        // The manual pass tells where the scan is: at its first row, then at
        // most once a second.
        SyncProgress scan;
        scan.stage = SyncProgress::Stage::LocalScan;
        QElapsedTimer scanClock;
        qint64 reported = 0;
        if (!m_options.background && progress) {
            scan.scanRows = m_local.countChangedSince(from);
            scanClock.start();
        }
        auto scanStep = [&] {
            if (scanClock.isValid() && (++scan.scanRow == 1 || scanClock.elapsed() >= 1000)) {
                scan.scanSinceLast = scan.scanRow - reported;
                reported = scan.scanRow;
                scanClock.restart();
                report(scan);
            }
            return stopNow();
        };
        const bool scanned = m_local.scanChangedSince(from, scanStep, [&](const LocalChangeRow& row) {
            if (IsLocalOnlyId(QString::number(row.id)))
                return;
            bool same = echo(row.id, row.columnStamp, row.text);
            if (row.fromBorrados && !same) {
                const QString main = m_local.mainText(row.id);
                if (!main.isEmpty())
                    same = echo(row.id, GetRegFloat(main, QStringLiteral("FechaRecUtc")), main);
            }
            if (same) {
                local.remove(row.id);
                return;
            }
            local.insert(row.id, row);
        });
        if (!scanned)
            return PassEnd::Stopped;
        say(QStringLiteral("Encontrados ") + QString::number(remote.size()) + QStringLiteral(" cambios en remoto"));
        say(QStringLiteral("Encontrados ") + QString::number(local.size()) + QStringLiteral(" cambios en nube"));
        // The sizes of both lists, for the progress of the exchange.
        SyncProgress lists;
        lists.stage = SyncProgress::Stage::Lists;
        QMap<qint64, qint64> sizes;
        for (const RemoteChange& c : remote)
            sizes[c.id] += c.size;
        for (const LocalChangeRow& row : local)
            sizes[row.id] += row.text.size();
        lists.remoteEntries = remote.size();
        lists.localEntries = local.size();
        for (const RemoteChange& c : remote)
            lists.remoteBytes += c.size;
        for (const LocalChangeRow& row : local)
            lists.localBytes += row.text.size();
        report(lists);
        if (m_options.listOnly) {
            if (startTime)
                *startTime = 0;
            return PassEnd::Done;
        }
        SyncProgress batchProgress;
        batchProgress.stage = SyncProgress::Stage::Batch;
        batchProgress.totalBytes = lists.remoteBytes + lists.localBytes;
        batchProgress.initialEntries = lists.remoteEntries + lists.localEntries;

        // Batches.
        const int batch = m_options.background ? 100 : 300;
        while (!remote.isEmpty() || !local.isEmpty()) {
            if (stopNow())
                return PassEnd::Stopped;
            batchProgress.remainingEntries = remote.size() + local.size();
            report(batchProgress);
            CdsCambiosAEnviar.clear();
            QList<qint64> ids;
            for (auto it = remote.cbegin(); it != remote.cend() && ids.size() < batch; ++it)
                ids << it.key();
            for (auto it = local.cbegin(); it != local.cend() && ids.size() < batch; ++it)
                if (!remote.contains(it.key()))
                    ids << it.key();
            QByteArray block;
            const QString reply = m_remote.readingRegs(ReadingRegsRequest(ids), block);
            if (!Ok(reply))
                return fail(QStringLiteral("E1516dsn: ") + reply);
            const QList<QPair<qint64, QString>> texts = ParseRecordsBlock(block);
            const QSet<qint64> asked(ids.cbegin(), ids.cend());
            // The new ids of the conflicts that will move are drawn first,
            // since drawing one asks the server.
            m_newIds.clear();
            for (const auto& [id, R] : texts) {
                if (!asked.contains(id) || !IsRenumberedKind(KindOf(id)))
                    continue;
                if (IsConflict(id, localText(id), R))
                    m_newIds.insert(id, drawNewId(id));
            }
            // The batch's merges are one transaction; the file steps follow it.
            bool stopped = false;
            m_deferFiles = true;
            try {
                m_local.inTransaction([&] {
                    for (const auto& [id, R] : texts) {
                        if (!asked.contains(id))
                            continue;
                        if (stopNow()) {
                            stopped = true;
                            return;
                        }
                        ResuelveId(id, localText(id), R);
                    }
                });
            } catch (...) {
                m_deferFiles = false;
                m_deferredFiles.clear();
                throw;
            }
            m_deferFiles = false;
            const QStringList files = std::exchange(m_deferredFiles, {});
            // The batch's files are noted as pending before any transfer.
            for (const QString& path : files)
                if (!m_pendingFiles.contains(path))
                    m_pendingFiles << path;
            if (!files.isEmpty())
                savePending();
            if (stopped)
                return PassEnd::Stopped;
            for (const QString& path : files)
                syncFile(path);
            if (!files.isEmpty())
                savePending();
            if (!CdsCambiosAEnviar.isEmpty()) {
                if (stopNow())
                    return PassEnd::Stopped;
                const QString sent = m_remote.sendingChanges(RecordsBlock(CdsCambiosAEnviar));
                if (!Ok(sent)) {
                    // A server that answered with a refusal stored nothing.
                    if (sent.startsWith(u"Error", Qt::CaseInsensitive) && !m_options.sendOnly) {
                        m_local.inTransaction([&] {
                            for (const auto& [sentId, text] : CdsCambiosAEnviar)
                                m_local.setPendingAgreedText(sentId, QString(), QString());
                        });
                    }
                    return fail(QStringLiteral("E1564dsn: ") + sent);
                }
                // What the server took is what both sides now agree on.
                if (!m_options.sendOnly) {
                    m_local.inTransaction([&] {
                        for (const auto& [sentId, text] : CdsCambiosAEnviar)
                            if (!IsDeletion(text))
                                m_local.setAgreedText(sentId, text);
                    });
                }
                CdsCambiosAEnviar.clear();
            }
            for (qint64 id : ids) {
                if (!remote.remove(id) && !local.remove(id))
                    throw SyncError(QStringLiteral("E804dsn: no existe el id ") + QString::number(id));
                local.remove(id);
            }
            for (qint64 id : ids)
                batchProgress.processedBytes += sizes.value(id);
            batchProgress.remainingEntries = remote.size() + local.size();
            report(batchProgress);
        }

        // Files that failed or were cut off before are tried again.
        for (const QString& path : QStringList(m_pendingFiles)) {
            if (stopNow())
                break;
            syncFile(path);
        }
        if (startTime)
            *startTime = start;
        return PassEnd::Done;
    } catch (const SyncRemoteFailure& failure) {
        return fail(failure.reply);
    }
}
