/*
 * Writes a ZIP archive into memory: add appends one local header and body per entry and remembers
 * its metadata, and finish appends the central directory and the end record and returns the whole
 * buffer. finish must come after the last add. Each body is raw deflate when that makes it
 * smaller, otherwise the bytes are stored as they are. Sizes, offsets and counts use the format's
 * 32- and 16-bit fields.
 */
#include "reports/zip_writer.h"

#include <QtEndian>

#include <zlib.h>

namespace velmora::reports {
namespace {

// ZIP fields are little-endian whatever the host's byte order.
void put16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// Raw deflate (no zlib header), as ZIP method 8 stores it; empty on failure.
QByteArray deflateRaw(const QByteArray& data)
{
    z_stream z{};
    // Negative window bits ask zlib for raw deflate with no zlib header or trailer; the memory
    // level is 8.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    // deflateBound is an upper limit for the output, so one Z_FINISH call can finish the stream;
    // any other result than Z_STREAM_END is treated as failure.
    out.resize(qsizetype(deflateBound(&z, uLong(data.size()))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    const qsizetype written = qsizetype(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        return {};
    // The buffer is cut down from the bound to the bytes actually written.
    out.resize(written);
    return out;
}

} // namespace

void ZipWriter::add(const QString& name, const QByteArray& data)
{
    Entry e;
    e.name = name.toUtf8();
    // The CRC is always over the uncompressed data, as the headers require for both methods.
    e.crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    e.size = quint32(data.size());
    QByteArray body = deflateRaw(data);
    // Stored when deflate fails or does not shrink the data; empty data gives a non-empty deflate
    // stream, so it is always stored, with both sizes 0.
    if (body.isEmpty() || body.size() >= data.size()) {
        body = data;
        e.method = 0;
    } else {
        e.method = 8;
    }
    e.compressedSize = quint32(body.size());
    // The offset of the local header is remembered for the central directory entry.
    e.offset = quint32(m_out.size());
    put32(m_out, 0x04034b50);
    // Version needed to extract, 2.0.
    put16(m_out, 20);
    put16(m_out, 0x0800); // names in UTF-8
    put16(m_out, e.method);
    put16(m_out, 0);      // time
    put16(m_out, 0x21);   // date: 1980-01-01
    put32(m_out, e.crc);
    put32(m_out, e.compressedSize);
    put32(m_out, e.size);
    put16(m_out, quint16(e.name.size()));
    // No extra field.
    put16(m_out, 0);
    m_out += e.name;
    m_out += body;
    m_entries << e;
}

QByteArray ZipWriter::finish()
{
    const quint32 dirOffset = quint32(m_out.size());
    for (const Entry& e : m_entries) {
        // Each central directory entry repeats the local header's fields and adds comment length,
        // disk number, attributes and the local header's offset.
        put32(m_out, 0x02014b50);
        put16(m_out, 20);
        put16(m_out, 20);
        put16(m_out, 0x0800);
        put16(m_out, e.method);
        put16(m_out, 0);
        put16(m_out, 0x21);
        put32(m_out, e.crc);
        put32(m_out, e.compressedSize);
        put32(m_out, e.size);
        put16(m_out, quint16(e.name.size()));
        put16(m_out, 0);
        put16(m_out, 0);
        put16(m_out, 0);
        put16(m_out, 0);
        put32(m_out, 0);
        put32(m_out, e.offset);
        m_out += e.name;
    }
    const quint32 dirSize = quint32(m_out.size()) - dirOffset;
    // End record: disk numbers, entry counts on this disk and in all, directory size and offset,
    // and an empty comment.
    put32(m_out, 0x06054b50);
    put16(m_out, 0);
    put16(m_out, 0);
    put16(m_out, quint16(m_entries.size()));
    put16(m_out, quint16(m_entries.size()));
    put32(m_out, dirSize);
    put32(m_out, dirOffset);
    put16(m_out, 0);
    return m_out;
}

} // namespace velmora::reports
