#pragma once
// Developer builds only: the test-data commands of the developer menu.
// Every command writes through the record store (stamped, logged) and so
// reaches every computer of the practice: the menu asks before each one, and
// all of them refuse on an installation with a cloud account.
#ifdef Q11_DEVELOPER_TOOLS

#include <QString>
#include <QStringList>

#include <functional>

class RandomSource;
class RecordFacade;
class TData_Q11;

// One test patient (names from the developer word lists).
QString TestPatient(RandomSource& random, int rooms);
// One test appointment at now (a date-time serial number).
QString TestAppointment(const QStringList& patientIds, double now, RandomSource& random, int rooms);
// The patient record with made-up name, e-mail, telephone and NIF; the record
// itself when its name or surnames hold "Ejemplo" (any case).
QString AnonymisedPatient(const QString& reg, RandomSource& random);

class DeveloperData
{
public:
    // Progress: a text to show; false when the user pressed Escape.
    using Progress = std::function<bool(const QString& text)>;

    DeveloperData(RecordFacade& facade, TData_Q11& data, int rooms, QString cloudAccount);

    // Raises the refusal on an installation with a cloud account.
    void CheckNoCloud() const;
    static QString RefusalText();

    int CrearPacientes(int n, RandomSource& random, const Progress& progress = {});
    int CrearCitas(int n, RandomSource& random, const Progress& progress = {});
    int Anonimizar(RandomSource& random, const Progress& progress = {});
    // Deletes the appointments (the header 19000000 stays) and empties `Borrados`.
    int BorrarCitas(const Progress& progress = {});
    // Empties `Pacientes` and writes every patient's row again.
    int RecrearPacientes(const Progress& progress = {});
    // Deletes the records of kinds 21 to 24 through the store.
    int BorrarCaracteristicas(const Progress& progress = {});

private:
    QStringList ids(qint64 from, qint64 to) const;

    RecordFacade& m_facade;
    TData_Q11& m_data;
    int m_rooms;
    QString m_cloudAccount;
};

#endif
