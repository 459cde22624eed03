// The front desk's windows opened as its user opens them from the main
// window's menu bar on the seeded demo root, each shot with the demo
// patients' names and values.
#include "practice/ui/ListWindow.h"
#include "practice/ui/UnitDlgEstadisticasABS.h"
#include "shell/RecordFacade.h"
#include "support/Screenshot.h"
#include "support/ProgramWalk.h"
#include "support/QStringPrinter.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

class DemoRootFrontDeskWindows : public SeededDemoRootWindowTest
{
protected:
    void SetUp() override
    {
        SeededDemoRootWindowTest::SetUp();
        ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), true));
        window->ActualizaBotones();
    }

    // Opens the window and saves it as `shot` once `ready` holds (a list
    // reads its records after it shows); the name of what opened.
    QString Shoot(const QString& bar, const QStringList& entries, const QString& shot,
                  const std::function<bool(QWidget*)>& ready = {})
    {
        const OpenedWindow opened = OpenModuleWindow(bar, entries, [&](QWidget* w) {
            if (ready) {
                EXPECT_TRUE(WaitFor([&] { return ready(w); })) << shot.toStdString();
            }
            SaveScreenshot(w, shot);
            EXPECT_EQ(IconsOutsideTheLibrary(w), QString());
        });
        EXPECT_TRUE(opened.notice.isEmpty()) << opened.notice.toStdString();
        return opened.name;
    }
};

TEST_F(DemoRootFrontDeskWindows, Agenda)
{
    EXPECT_EQ(Shoot(QStringLiteral("BtnMenuAgenda"), {}, QStringLiteral("DemoRoot-DlgAgendaAbs")),
              QStringLiteral("DlgAgendaAbs"));
}

TEST_F(DemoRootFrontDeskWindows, AppointmentOfThePatient)
{
    EXPECT_EQ(Shoot(QString::fromUtf8("BtnMenuAñadir"), {QStringLiteral("Cita en la Agenda")},
                    QStringLiteral("DemoRoot-DlgEditCita2")),
              QStringLiteral("DlgEditCita2"));
}

TEST_F(DemoRootFrontDeskWindows, ReceiptOfThePatient)
{
    // "Apunte de Caja" asks receipt or invoice in a menu of its own while
    // its click is handled.
    QTimer choose;
    choose.setInterval(10);
    QObject::connect(&choose, &QTimer::timeout, [&choose] {
        TDlgMenu* menu = VisibleMenu();
        if (!menu || menu->Opening() || menu->Entries().isEmpty()
            || menu->Entries().first().text != QStringLiteral("Recibo"))
            return;
        choose.stop();
        PickMenuEntry(QStringLiteral("Recibo"));
    });
    choose.start();
    EXPECT_EQ(Shoot(QString::fromUtf8("BtnMenuAñadir"), {QStringLiteral("Apunte de Caja")},
                    QStringLiteral("DemoRoot-DlgEditApunte2-receipt")),
              QStringLiteral("DlgEditApunte2"));
}

TEST_F(DemoRootFrontDeskWindows, CashBookAndContacts)
{
    const auto loaded = [](qsizetype rows) {
        return [rows](QWidget* w) {
            auto* list = qobject_cast<TDlgListaConfigurable*>(w);
            return list && list->Cds.active() && list->Cds.recordCount() >= rows;
        };
    };
    EXPECT_EQ(Shoot(QStringLiteral("BtnMenuUtilidades"), {QString::fromUtf8("Gestión de Caja")},
                    QStringLiteral("DemoRoot-DlgGestionDeCaja"), loaded(0)),
              QStringLiteral("DlgGestionDeCaja"));
    // Every demo patient is a contact, its diagnosis whole however long
    // (the screenshot's check sees the cells, not what the table kept).
    QStringList diagnoses;
    QString composer;
    const OpenedWindow contacts = OpenModuleWindow(
        QStringLiteral("BtnMenuUtilidades"), {QString::fromUtf8("Gestión de Contactos")}, [&](QWidget* w) {
            ASSERT_TRUE(WaitFor([&] { return loaded(5)(w); }));
            auto* list = qobject_cast<TDlgListaConfigurable*>(w);
            for (int r = 0; r < list->Cds.recordCount(); ++r)
                diagnoses << list->Cds.rowAt(r).at(list->Cds.fieldByName(u"Diagnostico").index()).toString();
            SaveScreenshot(w, QStringLiteral("DemoRoot-DlgGestionDeContactos"));
            // The e-mail composer for the patient of the row.
            composer = OpenFromPaintedButton(w, QStringLiteral("BtnVrEmail"), [](QWidget* email) {
                SaveScreenshot(email, QStringLiteral("DemoRoot-DlgEmail-contact"));
                EXPECT_EQ(IconsOutsideTheLibrary(email), QString());
            });
        });
    EXPECT_EQ(composer, QStringLiteral("DlgEmail"));
    EXPECT_EQ(contacts.name, QStringLiteral("DlgGestionDeContactos"));
    EXPECT_TRUE(diagnoses.contains(QStringLiteral("Ganancia de masa muscular"))) << diagnoses.join(u'|').toStdString();
    EXPECT_TRUE(diagnoses.contains(QString::fromUtf8("Obesidad grado I, hipertensión")))
        << diagnoses.join(u'|').toStdString();
}

TEST_F(DemoRootFrontDeskWindows, Statistics)
{
    EXPECT_EQ(Shoot(QStringLiteral("BtnMenuUtilidades"), {QString::fromUtf8("Estadísticas")},
                    QStringLiteral("DemoRoot-DlgEstadisticasABS"),
                    [](QWidget* w) {
                        auto* statistics = qobject_cast<TDlgEstadisticasABS*>(w);
                        return statistics && statistics->Cds.active();
                    }),
              QStringLiteral("DlgEstadisticasABS"));
}

} // namespace
