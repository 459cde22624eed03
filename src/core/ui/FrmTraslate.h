#pragma once
// The translators' window: the master table of every message key with its
// status and its texts, edited in a grid and written out as the dictionary
// files and the translators' work files. One instance per run, created on
// first use by ToggleFrmTraslate (Ctrl+A); while it exists and the interface
// runs in Spanish, every key the dictionary lacks is offered to Add.

#include "core/ui/TraslateMaster.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QAction;

namespace ini {
class IniFile;
}

class TFrmTraslate : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmTraslate(ini::IniFile* appIni, QWidget* parent = nullptr);
    ~TFrmTraslate() override;

    TraslateMaster Master;
    QString FileMaster;
    QString CarpetaCodigo;

    QTableWidget* grid() const { return G; }
    QPlainTextEdit* cellEditor() const { return Mem; }
    QWidget* searchPanel() const { return PnlBuscar; }
    QAction* columnSwitch(int col) const { return MnuColumna[col - 3]; }

    void Add(const QString& key, const QString& def);
    void SetCambiado(bool b);
    void GuardaMaster();
    void Reload();
    void FormResize();
    void OrdenaPorColumna(int col);
    void OpenCellEditor();
    void CommitCellEditor();
    void AutoFormato();
    void Buscar(const QString& text, bool keysOnly);
    void AdquirirDesdeCsv(const QString& fileName);
    void BuscarEnElCodigo();
    // Copies the master table into the grid.
    void FillGrid();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildMenu();
    void updatePosition();
    void moveColumn(int step);
    void moveEditor(int dRow, int dCol);
    void saveState();
    void restoreRowCol();
    QString settingsSection(const QString& s) const;

    ini::IniFile* Link2MainFormIni;
    QTableWidget* G;
    QPlainTextEdit* Mem;
    int MemRow = -1;
    int MemCol = -1;
    QWidget* PnlBuscar;
    QLineEdit* EdtBuscar;
    QLabel* Panels[3];
    QAction* MnuColumna[8];
};

// The one editor of the run (null until first shown).
TFrmTraslate* FrmTraslate();
// Creates the editor on first use and toggles it between shown and hidden.
void ToggleFrmTraslate();
// Closes and frees the editor (program end, tests).
void DestroyFrmTraslate();
