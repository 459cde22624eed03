#pragma once
// TFrameLista: a painted list of the diet window's lower panel, as a
// wrapping grid of equal cells: the food groups (`FlaGrupos`), the recipes
// of the filter (`FlaRecetas`) or the card of the current recipe
// (`FlaRecetaActual`). Cells are painted lazily, once each, when they come
// into view; hover and selection repaint one or two cells. A click arms the
// window's pending placement (`Selected`) that the grid then puts in a cell;
// a double click on a group lists its recipes. The wheel scrolls in five
// small timer steps.

#include "diet/LowerPanelRules.h"
#include "uikit/FrameZones.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <vector>

class QTimer;
class TFrmMainABS;

class TFrameLista : public QWidget
{
    Q_OBJECT
public:
    TFrameLista(TFrmMainABS& window, LowerPanel::tTipo tipo, QWidget* parent = nullptr);

    struct tEle
    {
        int Id = 0;
        QString Texto;
        bool EstaPintado = false;
    };

    LowerPanel::tTipo Tipo;
    std::vector<tEle> Lista;
    int SelectedIndex = -1;
    int ZonaBajoElRaton = -1;
    bool HaciendoScroll = false;
    tFocos Focos;
    // The card's recipe (read by Llenar of the card).
    LowerPanel::FichaReceta Ficha;

    // Fills Lista for the kind and sets the cell size; does not paint.
    void Llenar();
    // Lays the cells out, forgets what was painted and scrolls to the top.
    void Pintar();
    void PintaCelda(int index, bool forzar);
    void SetOffsets(double x, double y);
    bool ZonaBajoElRatonDentroDelRango() const { return ZonaBajoElRaton >= 0 && ZonaBajoElRaton < int(Lista.size()); }
    int IndiceEnPunto(int x, int y) const { return m_geo.IndiceEnPunto(x, y, m_offsetY); }
    QRect RectDeCelda(int index) const { return m_geo.RectDeCelda(index); }
    const LowerPanel::ListaLayout& Geometria() const { return m_geo; }
    double OffsetVert() const { return m_offsetY; }
    // The wheel: five steps of 6 pixels (delta <= 0 towards later items).
    void Rueda(int delta);
    // Cells painted since the last layout (what lazy painting keeps low).
    int CeldasPintadas() const { return m_pintadas; }
    // The shade layers shown (more content above, below).
    bool SombraArriba() const { return m_offsetY != 0; }
    bool SombraAbajo() const;
    // What the list shows, as the screen would (for tests and screenshots).
    QImage Captura();

    // Pointer input (also what the widget's events call).
    void Pulsa(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPoint& p, bool doble);
    void Mueve(const QPoint& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
    void Sale();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    LowerPanel::CeldaLista celdaDe(int index) const;
    void llenarFicha();
    void pintaEn(QPainter& p);

    TFrmMainABS& m_window;
    LowerPanel::ListaLayout m_geo;
    double m_offsetY = 0;
    int m_celdaAncho = 100;
    int m_celdaAlto = 40;
    int m_pintadas = 0;
    // Painted cells by index; bounded so that a long list scrolled through
    // does not keep every cell.
    QHash<int, QImage> m_celdas;
    QTimer* m_rueda = nullptr;
    int m_pasosRueda = 0;
    int m_sentidoRueda = 0;
};
