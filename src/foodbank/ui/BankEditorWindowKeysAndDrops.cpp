// The bank editor window's keys and drops: the grid's keys and wheel, Escape
// during a recalculation, and a picture dropped on a recipe's panel.
#include "foodbank/ui/UnitDlgPersonalizarABS.h"
#include "foodbank/ui/BankEditorWindowParts.h"

#include "core/CommandLine.h"
#include "diet/BankSchema.h"
#include "foodbank/ui/BankPanelFrames.h"
#include "foodbank/ui/BankRowsModel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QWheelEvent>

#include <algorithm>

using namespace BankEditor;

// Keys pressed in the filter box move the selection of the current page's grid, so the user can
// type a filter and walk the rows without leaving the field. Returning true swallows the event;
// whatever is not used here goes to the base class, which is how letters still reach the text box.
bool TDlgPersonalizarABS::eventFilter(QObject* watched, QEvent* event)
{
#ifdef Q11_DEVELOPER_TOOLS
    if (watched == LblFiltro && event->type() == QEvent::MouseButtonRelease && IsDebugOption()) {
        const BankSchema::Table* rec = BankSchema::tableByName(QStringLiteral("Rec"));
        const int i = rec ? rec->fieldIndex(QStringLiteral("Nombre")) : -1;
        informa(QStringLiteral("Debug"), QString::number(i >= 0 ? rec->fields[i].size : 0));
        return true;
    }
#endif
    if (watched == TxtFiltro && event->type() == QEvent::KeyPress) {
        Pagina* p = paginaActual();
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (p && p->model->rowCount() > 0) {
            const int last = p->model->rowCount() - 1;
            // Without a current row the index gives -1, which counts as row 0. The row may leave
            // the range in the switch, because the clamp below brings it back: with 10 rows, Page
            // Down on row 8 gives 14 and selects row 9.
            int row = std::max(0, p->grid->currentIndex().row());
            bool used = true;
            switch (key) {
            case Qt::Key_PageUp: row -= 6; break;
            case Qt::Key_PageDown: row += 6; break;
            case Qt::Key_Home: row = 0; break;
            case Qt::Key_End: row = last; break;
            case Qt::Key_Up: --row; break;
            case Qt::Key_Down: ++row; break;
            default: used = false;
            }
            if (used) {
                p->grid->selectRow(std::clamp(row, 0, last));
                return true;
            }
        }
    }
    if (watched == LbxBancos && event->type() == QEvent::Wheel) {
        // The wheel moves the selection one bank at a time.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (LbxBancos->count() > 0 && delta != 0) {
            // A positive delta selects the previous bank and a negative one the next, whatever its
            // size. With nothing selected the current row is -1, so either direction ends on row
            // 0.
            const int row = std::clamp(LbxBancos->currentRow() + (delta > 0 ? -1 : 1), 0, LbxBancos->count() - 1);
            LbxBancos->setCurrentRow(row);
        }
        // The event is swallowed even when the selection did not move, so the list does not scroll
        // by itself as well.
        return true;
    }
    return TPatronDlg2::eventFilter(watched, event);
}

bool TDlgPersonalizarABS::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    // Escape only raises the flag. The run is taken down by pasoDeRecalculo at its next timer
    // tick, so a batch is never cut in the middle.
    if (m_recalculo && key->key() == Qt::Key_Escape) {
        m_recalculo->cancelado = true;
        return true;
    }
    return TPatronDlg2::ControlKeyDown(receiver, key);
}

// ------------------------------------------------------------------ drops

void TDlgPersonalizarABS::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TDlgPersonalizarABS::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    // Only the first of several dropped files counts. An address that is not a local file gives an
    // empty path, whose empty extension leads to the format message below.
    const QString file = urls.first().toLocalFile();
    // The supplements tab works on the recipe table's page too, so one panel serves both tabs.
    QWidget* panel = pagina(Tabla::Rec)->panel;
    const bool sobreReceta = (m_pestana == Pestana::Rec || m_pestana == Pestana::Sup) && panel->isVisible() &&
                             panel->rect().contains(panel->mapFrom(this, event->position().toPoint()));
    event->acceptProposedAction();
    if (!sobreReceta)
        return;
    const QString ext = QFileInfo(file).suffix().toUpper();
    if (ext == u"JPG" || ext == u"JPEG" || ext == u"BMP") {
        const int id = idActual();
        if (id == 0)
            return;
        // The path is handed over through this field: ComandosFoto finds it filled and goes
        // straight to loading the file instead of showing its menu. It must be set before the
        // call.
        m_paneles->FicheroRecibidoConDrag = file;
        ejecuta([&] { m_paneles->ComandosFoto(id); });
        m_paneles->FicheroRecibidoConDrag.clear();
    } else {
        informa(Tra(QStringLiteral("411"), QStringLiteral("Formato de Imagen")),
                Tra(QStringLiteral("412"), QStringLiteral("Para incluir una imagen a una receta es necesario que este sea en "
                                                          "formato JPG o BMP y \"soltarlo\" sobre las características de la "
                                                          "receta.")));
    }
}
