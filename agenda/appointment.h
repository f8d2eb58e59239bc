#pragma once
// One row of CALENDARIO as the agenda works with it: an appointment, the pattern of a
// recurring series, or a changed occurrence of a series (an exception). Occurrences
// of a series are never stored; they are expanded from the pattern's rule when shown.
// docs/agenda.md describes the encodings of Opciones, RecurrenciaInfo and AvisosRecursos.

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace velmora::agenda {

// Tipo. An Occurrence is an expanded, unchanged occurrence of a pattern: it is shown,
// never stored.
enum class EventType { Normal = 0, Pattern = 1, Occurrence = 2, Exception = 3 };

// Estado: how the time shows to others.
enum class ShowAs { Free = 0, Tentative = 1, Busy = 2, OutOfOffice = 3 };

// Bits of Opciones.
namespace option {
inline constexpr int AllDay = 0x01;
inline constexpr int Enabled = 0x02;
inline constexpr int Reminder = 0x04;
}

// Color holds the category's colour as 0xRRGGBB; no category is NULL (kNoColor here).
inline constexpr int kNoColor = -1;

struct Appointment {
    qint64 id = 0;  // ID_CALENDARIO; 0 while not stored
    QDateTime start;
    QDateTime finish;
    QString subject;
    QString location;
    QString message;
    int state = int(ShowAs::Busy);
    int color = kNoColor;
    EventType type = EventType::Normal;
    int options = option::Enabled;
    qint64 parentId = 0;
    int recurrenceIndex = -1;
    QString recurrenceInfo;
    QDateTime reminderDate;  // AvisoFecha: when the reminder is due next; null: none pending
    int reminderMinutes = 15;
    QString reminderResources;
    int resourceId = 1;
    QDateTime actualStart;
    QDateTime actualFinish;
    int taskComplete = 0;
    int taskIndex = 0;
    QString taskLinks;
    int taskStatus = 0;
    // The record it was made from and the linked party ("C"/"P"/"A" + key).
    QString tabla;
    QString clave;
    QString campo;
    QString syncId;
    QDateTime lastModificationTime;
    QString idUsuario;
    // The catalogue's own columns of CALENDARIO, by column name.
    QVariantMap custom;

    // For an expanded occurrence: the start the series gave it (the exception's
    // recurrence identifier), and for an Occurrence the pattern it comes from.
    QDateTime occurrenceStart;

    bool allDay() const { return options & option::AllDay; }
    void setAllDay(bool on) { setOption(option::AllDay, on); }
    bool reminder() const { return options & option::Reminder; }
    void setReminder(bool on) { setOption(option::Reminder, on); }
    void setOption(int bit, bool on) { options = on ? (options | bit) : (options & ~bit); }
    bool recurring() const { return type != EventType::Normal; }
    qint64 durationSecs() const { return start.secsTo(finish); }
    // The stored row a shown event stands for: the pattern of an unchanged occurrence.
    qint64 storedId() const { return type == EventType::Occurrence ? parentId : id; }
};

} // namespace velmora::agenda
