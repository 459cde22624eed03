#pragma once
// The contact list (`TDlgGestionDeContactos`): every patient with the data
// needed to reach them and the computed columns (last visit, visits,
// balance), in a configurable list; e-mail, WhatsApp and, for
// administrators, the removal of a patient with everything recorded.

#include "practice/ContactList.h"
#include "practice/ui/ListWindow.h"

class TDlgGestionDeContactos : public TDlgListaConfigurable
{
    Q_OBJECT
public:
    explicit TDlgGestionDeContactos(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgGestionDeContactos() override;

    PaintedImageButton* BtnVrEmail = nullptr;
    PaintedImageButton* BtnQuitarPaciente = nullptr;

    cash::LoadCounter NumProceso;
    cash::ContactLoadResult LastLoad;

    void Reload() override;
    // Which computed columns the grid shows.
    cash::ContactComputed ShownComputed() const;
    // The column chooser's rule: load again when needed.
    void ColumnsChosen(const QStringList& fields) override;
    void QuitarPaciente();
    void Email();

    std::function<bool(int done, int total)> LoadProgress;

protected:
    QString FieldTitle(const QString& field) const override;
    QStringList HiddenFields() const override;
    QString DefaultSort() const override { return QStringLiteral("Paciente"); }
    QString WindowTitle() const override;
    QString RefField() const override { return QStringLiteral("Ref"); }
    int DefaultWidth(const QString& field) const override;
    QString FormatValue(const QString& field, const QVariant& value) const override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void TraducirSiCambioIdioma() override;

private:
    void updateButtons();
    void saveWidths();
    void fitColumnsToValues();
    QHash<QString, int> m_widths; // characters, from the INI
};
