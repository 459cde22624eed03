#pragma once
// The cloud-status log of the main window (`tNubeRT.LineasTexto` and
// `TFrmMDI.SetNubeRTText`): newest line first, at most 100 lines; a repeated
// message only refreshes its time.

#include "core/DateTimeTypes.h"

#include <QStringList>

class CloudStatusLog
{
public:
    static constexpr int MaxLines = 100;

    // Adds "hh:nn:ss - text" ("hh:nn:ss:zzz" with the option "Debug") at the
    // local time `now`; with deleteAll the log is emptied first.
    void add(const QString& text, bool deleteAll, TDateTime now, bool debug = false);
    const QStringList& lines() const { return m_lines; }

private:
    QStringList m_lines;
};
