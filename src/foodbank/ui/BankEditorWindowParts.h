#pragma once
// The editor window's own pieces shared by its source files (UnitDlgPersonalizarABS.cpp
// and BankEditorWindow*.cpp): the settings section, the message filler, a table's page
// and the recalculation run. Included only by those files.

#include "foodbank/ui/UnitDlgPersonalizarABS.h"

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTimer>

namespace {

const QString kIniSection = QStringLiteral("DlgPersonalizarABS");

inline QString fill(QString text, const QStringList& args)
{
    for (const QString& a : args) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, a);
    }
    return text;
}

} // namespace

// One page of a table: its grid, its rows, its panel slot and its buttons.
struct TDlgPersonalizarABS::Pagina
{
    BankEditor::Tabla tabla = BankEditor::Tabla::Sit;
    QWidget* widget = nullptr;
    QTableView* grid = nullptr;
    BankRowsModel* model = nullptr;
    QWidget* panel = nullptr;
    QPushButton* renombrar = nullptr;
    QPushButton* anadir = nullptr;
    QPushButton* duplicar = nullptr;
    QPushButton* eliminar = nullptr;
    QPushButton* convertirAIngrediente = nullptr;
};

// "Recalcular...": every recipe in steps driven by a timer, so the window
// stays live and Escape stops it between two steps.
struct TDlgPersonalizarABS::Recalculo
{
    QList<QPair<int, bool>> recetas;
    qsizetype siguiente = 0;
    int idAlVolver = 0;
    bool cancelado = false;
    QElapsedTimer desdeElUltimoMensaje;
    QTimer timer;
};
