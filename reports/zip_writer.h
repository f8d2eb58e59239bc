#pragma once
// A small ZIP writer (deflate through zlib) for the Office Open XML exports.

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmora::reports {

class ZipWriter {
public:
    void add(const QString& name, const QByteArray& data);
    QByteArray finish();

private:
    struct Entry {
        QByteArray name;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 offset = 0;
        quint16 method = 0;
    };
    QByteArray m_out;
    QList<Entry> m_entries;
};

} // namespace velmora::reports
