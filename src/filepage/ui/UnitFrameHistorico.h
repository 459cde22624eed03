#pragma once
// The history panel of the file page (`TFrameHistorico`, shown in the
// page's `PnlHistorico` as `FrameHistorico1`): the loaded patient's records
// under headings by age, one painted entry each with its kind's icon. A
// click selects the record's day and scrolls the page to its section, a
// double click also opens it (a diet file in the diet window, any other
// record in the record editor), and the right button offers opening,
// showing, renaming and deleting.

#include "filepage/HistoryPanel.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class ShellContext;
class TChdScroll;

class TFrameHistorico : public QWidget
{
    Q_OBJECT
public:
    TFrameHistorico(ShellContext& context, TChdScroll& page, QWidget* parent);
    ~TFrameHistorico() override;

    QWidget* Ima = nullptr;
    QImage Bitmap;
    QMenu* Pum = nullptr;
    QAction* MnuAbrirconelprogramaasociado = nullptr;
    QAction* MnuVerEnCarpeta = nullptr;
    QAction* MnuCambiarNombre = nullptr;
    QAction* MnuCambiarFecha = nullptr;
    QAction* N1 = nullptr;
    QAction* MnuEliminar = nullptr;
    // The record id the menu acts on (`Pum.Tag`).
    qint64 PumTag = 0;

    std::vector<HistoryZone> Zonas;
    int ZonaBajoElRaton = -1;
    int OffsetVertical = 0;
    int MaxOffsetVertical = 0;
    // The headings of the last paint, and its fades (for the screen and tests).
    QStringList Encabezados;
    bool FadeArriba = false;
    bool FadeAbajo = false;
    // The day the headings count from; today's date when 0.
    TDateTime Hoy = 0;

    void Repintar();
    void SetOffsetVertical(int i);
    int Zonas_FindByXY(int x, int y);

    void ImaMouseMove(const QPoint& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void ImaMouseLeave();
    void ImaClick();
    void ImaDblClick();
    // The right button opens the menu on the hovered zone; the middle button
    // with a menu item as sender runs that item on `PumTag`.
    void ImaMouseDown(QObject* sender, Qt::MouseButton button);
    void PumPopup();
    void MnuVerEnCarpetaClick(QAction* sender);
    // The rename of an attached file's record as the menu does it (the diet
    // window renames a patient's diet this way); true when renamed.
    bool RenombrarRegistro(qint64 id);

    // The user's answers and the desktop (tests replace them): the new name
    // of a file (false: cancelled), the date of "Cambiar Fecha..." (false:
    // cancelled), and showing or opening a file.
    std::function<bool(QString& nombre)> PreguntaNombre;
    std::function<bool(QString& fecha)> PreguntaFecha;
    std::function<void(const QString& path)> MostrarEnCarpeta;
    std::function<void(const QString& path)> AbrirFichero;
    // The outcome of the last rename (tests).
    RenameResult UltimoRenombrado = RenameResult::NotFound;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void cambiarNombre();
    void cambiarFecha();
    void eliminar();
    QString tra(const QString& s) const;
    bool hovered() const { return ZonaBajoElRaton >= 0 && ZonaBajoElRaton < int(Zonas.size()); }

    ShellContext& m_context;
    TChdScroll& m_page;
};
