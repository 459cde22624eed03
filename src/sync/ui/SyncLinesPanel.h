#pragma once
// The sync-lines panel of developer builds (`PnlNubeRT`): the cloud-status
// log under the cloud button, newest line first, each line coloured by what
// it says.

#include "shell/CloudStatusLog.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QColor>

// Red for a line with "Error", green for "Processed", black otherwise
// ("Start" included), each mixed half-and-half with grey.
QColor SyncLineColour(const QString& line);

class TPnlNubeRT : public TFramePaint32
{
    Q_OBJECT
public:
    explicit TPnlNubeRT(QWidget* parent = nullptr);

    CloudStatusLog Log;
    // Adds a status line (with deleteAll the log is emptied first) and repaints.
    void AddLine(const QString& line, bool deleteAll, bool debug = true);

protected:
    void paintEvent(QPaintEvent* event) override;
};
