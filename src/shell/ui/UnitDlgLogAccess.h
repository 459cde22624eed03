#pragma once
// TDlgLogAccess, the read-only window over the access log ("Registro de
// accesos y modificaciones"): date, user, action and text of every row, the
// newest in view.

#include "uikit/ui/UnitPatronDlg2.h"

class QTableWidget;
class ShellContext;

class TDlgLogAccess : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgLogAccess(ShellContext& context, QWidget* parent = nullptr);

    QTableWidget* Dbg = nullptr;

    // Reads the log again and moves to its last row.
    void Cargar();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ShellContext& m_context;
};
