#pragma once
// The fitness characteristic patterns (record kinds 23 and 24) that every
// data file starts with: a header, 22 patterns in a two-level tree and the
// header of the values.

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class RecordFacade;

// The 24 records (id, record text) in their order.
QList<QPair<QString, QString>> FitnessPatternRecords();

// Writes the patterns that are missing, all in one transaction, so that an
// interrupted start leaves either none or all of them, and a data file with
// a partial set gets the rest; a whole set writes nothing. `status` shows
// the splash text before anything is written. Returns how many were written.
int AnadePatronesDeCaracteristicasFitnessTRV(RecordFacade& facade, const std::function<void(const QString&)>& status = {});
