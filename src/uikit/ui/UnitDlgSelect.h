#pragma once
// TDlgSelect: choosing a subset of items with two sorted lists, the chosen
// ones (LbxSi) and those left out (LbxNO).

#include "uikit/ui/UnitPatronDlg2.h"

class QLabel;
class QListWidget;

class TDlgSelect : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgSelect(QWidget* parent = nullptr);

    QLabel* LblSi = nullptr;
    QLabel* LblNO = nullptr;
    QListWidget* LbxSi = nullptr;
    QListWidget* LbxNO = nullptr;
    QLabel* LblAyuda = nullptr;
    PaintedImageButton* BtnTodo = nullptr;
    PaintedImageButton* BtnNada = nullptr;

    // Empties both lists.
    void ResetDlgSelect();
    // Moves the current item of `list` to the other list.
    void MoverElemento(QListWidget* list);
    void BtnTodoClick();
    void BtnNadaClick();

protected:
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void TraducirSiCambioIdioma() override;

private:
    void moveAll(QListWidget* from, QListWidget* to);
    void layOutLists();
    void updateItemHint(QListWidget* list, const QPoint& pos);
    QListWidget* listOf(QObject* watched) const;
};

TDlgSelect* DlgSelect();

// The two lists' frames in a client area of `client` size: equal widths with a
// 16-pixel margin before, between and after them, below their labels.
struct SelectListsGeometry
{
    QRect labelSi, listSi, labelNO, listNO;
};
SelectListsGeometry LayOutSelectLists(const QSize& client, int labelHeight);
