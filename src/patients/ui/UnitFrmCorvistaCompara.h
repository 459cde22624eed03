#pragma once
// TFrmCorvistaCompara: the selection strip's photos full size on a black,
// borderless, maximised window, one at a time or two consecutive ones side
// by side, stepped with the keys, the mouse buttons and the wheel.

#include "patients/PhotoLibraryRules.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <functional>

class DataFolderFilesHook;
class QLabel;
class QWidget;

// A photo scaled down to fit and centred.
class TCorvistaImagen : public QWidget
{
    Q_OBJECT
public:
    explicit TCorvistaImagen(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    std::function<void(QMouseEvent*)> onMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_image;
};

class TFrmCorvistaCompara : public QDialog
{
    Q_OBJECT
public:
    TFrmCorvistaCompara(DataFolderFilesHook* files, QWidget* parent = nullptr);

    // The strip shown (the library's `ffSelección` rows), read at each step.
    const Photos::FotoRows* Filas = nullptr;
    bool DosFotos = false; // `Panel2` visible
    int p = 1;

    QWidget* Panel1 = nullptr;
    TCorvistaImagen* Ima1 = nullptr;
    QLabel* Lbl1 = nullptr;
    QLabel* Loading1 = nullptr;
    QWidget* Panel2 = nullptr;
    TCorvistaImagen* Ima2 = nullptr;
    QLabel* Lbl2 = nullptr;
    QLabel* Loading2 = nullptr;

    void SetPosicion(int posicion);
    // The caption of a row: "p/N - name".
    QString Caption(int rn) const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void muestra(int rn, TCorvistaImagen* ima, QLabel* lbl, QLabel* loading);
    void ima1Click(QMouseEvent* event);
    void ima2Click(QMouseEvent* event);

    DataFolderFilesHook* m_files;
};
