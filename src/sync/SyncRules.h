#pragma once
// The pure rules of the synchronisation: the computer's identity, stamps,
// identity tokens and deletions of record texts, the same-content test, the
// remote path mapping, anonymising, and the byte blocks of the exchange.

#include "core/DateTimeTypes.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace syncrules {

// The last-synchronisation records kept here.
constexpr qint64 IdLastManualSync = 14000007;
constexpr qint64 IdLastBackgroundSync = 14000008;
// The last moment of 31/12/9999, the end of every scan by stamp.
constexpr double EndOfTime = 2958465.99999;

// PCID: the unsigned 32-bit text hash of the machine id, "_" and the data
// root (the shell's cloud-status cycle computes the same id).
QString PcId(const QString& machineId, const QString& dataRoot);
QString ThisPcId(const QString& dataRoot);

// The record's kind: the id's millions (12 for 12000123).
int KindOf(qint64 id);
// Kinds whose conflicts move the local record to a new id.
bool IsRenumberedKind(int kind);

// The change stamp: FechaRecUtc, or the older FechaRec when that is 0; 0 for
// an empty text.
TDateTime StampOf(const QString& text);
// The same two date-times to the millisecond.
bool SameMillisecond(TDateTime a, TDateTime b);
// "BorradoREC" is "SI".
bool IsDeletion(const QString& text);

// Whether two texts of one id describe the same thing (per kind items).
bool MismoContenido(qint64 id, const QString& text1, const QString& text2);

// A record changed on both sides since the text both last agreed on
// (`agreed`): each item changed on one side only keeps that change; an item
// changed on both sides (or removed on one) takes the newer text's value.
// Item names compare without regard to case; the newer text's order is kept
// and items only the other side added follow.
QString MergeItems(const QString& agreed, const QString& local, const QString& remote, bool localIsNewer);

// The same items with the same values, leaving out the change stamps.
bool SameButStamps(const QString& a, const QString& b);

// Whether `now` holds at least one of the changes that `sent` made to
// `before` (an item of `sent` whose value differs from `before`'s, stamps
// aside), or `sent` changed nothing: then `now` may descend from `sent`.
bool CarriesChangesOf(const QString& sent, const QString& before, const QString& now);

// The path of a data-folder file on the server.
QString RutaRemota(const QString& path);

// Send-only mode: the patient's name as sent.
QString Anonymised(const QString& text, const QString& installationNumber, qint64 id);

// The files that travel with a patient (kind 12), relative to the data root.
QStringList PatientFiles(const QString& id);
QStringList PatientFileSuffixes();

// Registration masks of a full synchronisation, relative to the data root.
QStringList RegistrationMasks();

// One entry of a remote change list.
struct RemoteChange
{
    qint64 id = 0;
    QString dna;
    TDateTime stamp = 0;
    qint64 size = 0;
};
// The items "id:dna:stamp[:size]|..." of a change-list block.
QList<RemoteChange> ParseRemoteChanges(const QByteArray& block);

// The "|"-framed id list of a ReadingRegs request.
QByteArray ReadingRegsRequest(const QList<qint64>& ids);
// "|id:text|..." with "|" inside each text written "<124>"; the items are cut
// at the bars first and each text unescaped after.
QByteArray RecordsBlock(const QList<QPair<qint64, QString>>& records);
QList<QPair<qint64, QString>> ParseRecordsBlock(const QByteArray& block);

} // namespace syncrules
