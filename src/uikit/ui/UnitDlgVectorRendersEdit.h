#pragma once
// Developer builds only: the vector icon editor over the running library of
// TDlgVectorRenders. It edits the library in memory (every commit frees the
// render cache, so every window draws the edited icons at once) and, when it
// closes with changes, can write the whole library back into the icon data
// file (one icon text a line; the old file kept under a time-stamped name).
//
// Around the drawing: thumbnails of the library with a filter, six previews
// at fixed sizes, four draggable handles on the edit canvas, sliders for the
// numbers of the current line, a tracing image under the drawing, a palette
// of the colours in use, a clipboard form for lines and muting of lines.
#ifdef Q11_DEVELOPER_TOOLS

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSlider;
class QToolButton;
class TDlgVectorRenders;

namespace ini {
class IniFile;
}

namespace vectoredit {
class Canvas;
class Handle;
class Preview;
class Swatch;
class Thumbnail;
} // namespace vectoredit

class TDlgVectorRendersEdit : public QDialog
{
    Q_OBJECT
public:
    // iniPath: "DlgVectorRenders.INI" of the developer folder; muteListPath:
    // the mute list's file there, or empty when the mute list is not kept
    // between runs.
    TDlgVectorRendersEdit(TDlgVectorRenders& renders, const QString& iniPath, const QString& muteListPath,
                          QWidget* parent = nullptr);
    ~TDlgVectorRendersEdit() override;

    // The icon data file written when the editor closes with changes (a
    // developer setting).
    QString PathFileOfIconList;

    // The questions the editor asks; they default to the program's dialogs.
    // The icon name ("Nombre del Icono"): false when cancelled.
    std::function<bool(const QString& title, QString& value)> askName;
    // PopupChoice: the item chosen (1-based), -1 on Escape.
    std::function<int(const QString& items)> askPopup;
    // MessageDlgChoice: the button chosen (1-based), 0 when cancelled.
    std::function<int(const QString& title, const QString& text, const QString& buttons, int defaultButton)>
        askChoice;
    // The colour dialog, given the custom colours and the initial colour.
    std::function<bool(const QList<QColor>& custom, QColor& colour)> askColour;
    // The open-picture dialog, starting in the folder given; empty when cancelled.
    std::function<QString(const QString& folder)> askPicture;

    // ---- State
    int IxIcono = -1;
    QString CurrentMacroName;
    QStringList MacrosDelIconoActual;
    int IxLinea = -1;
    QStringList Linea;
    bool HayCambios = false;
    int Factor = 0;
    QSet<QString>& MuteList();

    // ---- Library
    void ReconstruyeBiblioteca();
    // Selects the thumbnail of the library entry and loads the icon (LibImageClick);
    // false when the filter hides it.
    bool SelectIcon(int libraryIndex);
    int SelectedIcon() const;
    QStringList VisibleThumbnails() const;
    void SetFilter(const QString& text);

    // ---- Lines
    // Makes the row current (and the only one selected) and handles it as a click.
    void SetCurrentLine(int row);
    // Selects the rows (the first one current).
    void SelectLines(const QList<int>& rows);
    // Handles a click on the line list (TxtMacroClick).
    void TxtMacroClick();
    void AplicaCambios(bool fromList);

    enum class LineCommand { Add, Delete, Duplicate, Up, Down, Colour };
    void BtnEditLineClick(LineCommand command);
    enum class MoveCommand { ZoomOut, ZoomIn, Left, Right, Up, Down };
    void MoveAll(MoveCommand command, bool shift);
    void BtnCopyClick();
    void BtnCutClick();
    void BtnPasteClick(bool insert);
    void BtnMuteClick();
    enum class IconCommand { Add, Delete, Duplicate, Rename };
    void BtnEditIconClick(IconCommand command);

    // Polygon panel: ticks or unticks "Lineas Independientes", types a width.
    void SetLineasIndependientes(bool on);
    void SetGrosorDeLinea(const QString& width);
    // Value slider n (1..5) moved to the position (SbrValorChange).
    void SetSliderPosition(int n, int position);
    QSlider* slider(int n) const { return SbrValor.at(n - 1); }
    QLabel* sliderLabel(int n) const { return LbValor.at(n - 1); }

    // Handles: handle n (1..4) dragged so that its point lies at the canvas
    // pixel; then released (commits the line).
    void DragHandleTo(int n, const QPoint& canvasPixel);
    void ReleaseHandle();
    QWidget* handle(int n) const;

    // Tracing image.
    void CargaCalco(const QString& fileName);
    void BtnPasteCalcoClick();
    void BtnResetCalcoClick();
    void SetCalcoVisible(bool on);
    void SetCalco(int zoom, int offsetX, int offsetY, int alpha);
    void ToggleCalcoPanel();
    void ToggleMovePanel();

    // Writes the library into the icon data file (FormCloseQuery's "Guardar").
    void GuardaBiblioteca();
    // The close question; true when the editor may close.
    bool FormCloseQuery();

    // The pictures as last drawn (edit canvas and the six previews).
    const QImage& canvasImage() const { return m_canvasImage; }
    const QImage& previewImage(int i) const { return m_previewImages.at(i); }
    // Draws the edit canvas and the six previews again.
    void RepaintViews();

    QListWidget* lineList() const { return TxtMacro; }
    QWidget* linePanel() const { return PnlMacro; }
    QWidget* polygonPanel() const { return PnlPoligono; }
    QWidget* palettePanel() const { return PnlPaleta; }
    QWidget* valuesPanel() const { return PnlValores; }
    QWidget* calcoPanel() const { return PnlCalco; }
    QWidget* movePanel() const { return PnlMove; }
    QCheckBox* independentBox() const { return CbxLineasIndependientes; }
    QLineEdit* widthEdit() const { return TxtGrosorDeLinea; }
    QPushButton* lineButton(const QString& name) const;
    QColor swatchColour(int i) const;

    // For the drawing classes.
    void paintCanvas(QPainter& painter);
    void paintThumbnail(QPainter& painter, vectoredit::Thumbnail& thumbnail);
    void handlePressed(int n);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildWindow();
    QWidget* buildLinePanel();
    QWidget* buildCalcoPanel();
    QWidget* buildMovePanel();
    void layoutThumbnails();
    void loadListFromEntry();
    void rewriteEntryAndReload(int currentRow);
    void updateLineButtons();
    void fillValueSliders();
    void fillPolygonPanel();
    void fillPalette();
    void placeHandles();
    void commitLinea();
    void renderInto(QImage& image, const QSize& size, bool editCanvas);
    QList<int> selectedRows() const;
    QStringList libraryColours() const;
    QString iconName(int libraryIndex) const;
    void repaintSelectedThumbnail();
    void run(const std::function<void()>& command);
    void readSettings();
    void writeSettings();
    void saveMuteList();

    TDlgVectorRenders& m_renders;
    std::unique_ptr<ini::IniFile> Ini;
    QString m_muteListPath;
    bool m_shown = false;
    bool m_filling = false;
    bool m_pintando = false;
    int m_dragHandle = 0;
    QPoint m_press;

    QImage m_calco;
    QString m_calcoFile;
    QImage m_canvasImage;
    std::array<QImage, 6> m_previewImages;

    QWidget* PnlLibrary = nullptr;
    QLineEdit* TxtFiltro = nullptr;
    QScrollArea* ScrLibrary = nullptr;
    QWidget* m_thumbnailHost = nullptr;
    QList<vectoredit::Thumbnail*> m_thumbnails;
    QPointer<vectoredit::Thumbnail> LastIconLibClick;
    std::array<vectoredit::Preview*, 6> m_previews{};
    vectoredit::Canvas* ImaEdit = nullptr;
    std::array<vectoredit::Handle*, 4> m_handles{};
    QWidget* PnlMacro = nullptr;
    QListWidget* TxtMacro = nullptr;
    QList<QPushButton*> m_lineButtons;
    QPushButton* BtnGrid = nullptr;
    QPushButton* BtnMove = nullptr;
    QPushButton* BtnCalco = nullptr;
    QWidget* PnlPoligono = nullptr;
    QCheckBox* CbxLineasIndependientes = nullptr;
    QLineEdit* TxtGrosorDeLinea = nullptr;
    QWidget* PnlPaleta = nullptr;
    QList<vectoredit::Swatch*> m_swatches;
    QWidget* PnlValores = nullptr;
    std::array<QSlider*, 5> SbrValor{};
    std::array<QLabel*, 5> LbValor{};
    QWidget* PnlCalco = nullptr;
    QSlider* SbrCalcoZoom = nullptr;
    QSlider* SbrCalcoOffsetX = nullptr;
    QSlider* SbrCalcoOffsetY = nullptr;
    QSlider* SbrCalcoAlpha = nullptr;
    QCheckBox* CbxVisibleCalco = nullptr;
    QPushButton* BtnPasteCalco = nullptr;
    QLabel* LbCalco = nullptr;
    QWidget* PnlMove = nullptr;
};

#endif
