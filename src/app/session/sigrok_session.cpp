#include "session/sigrok_session.h"

#include "common/debug_log.h"

#include <QtEndian>

#include <zip.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace vesk {

namespace {

// Readers take nothing from it; it names the libsigrok release whose files these match.
constexpr const char* sigrokVersion = "0.5.2";

QByteArray float32Samples(const std::vector<double>& volts) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(volts.size() * 4));
    for (double v : volts) {
        const auto bits = qToLittleEndian(std::bit_cast<std::uint32_t>(static_cast<float>(v)));
        bytes.append(reinterpret_cast<const char*>(&bits), 4);
    }
    return bytes;
}

std::optional<QByteArray> fail(const QString& what, const char* reason) {
    debugLog(QStringLiteral("sigrok session: ") + what + QStringLiteral(": ") +
             QString::fromUtf8(reason));
    return std::nullopt;
}

// Everything the archive holds stays in memory: the bytes of the finished file are read back
// from its source.
std::optional<QByteArray> readAll(zip_source_t* source) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        zip_source_open(source) < 0)
        return fail(QStringLiteral("reading the archive"),
                    zip_error_strerror(zip_source_error(source)));
    QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(source, bytes.data(), stat.size);
    zip_source_close(source);
    if (read != static_cast<zip_int64_t>(stat.size))
        return fail(QStringLiteral("reading the archive"), "short read");
    return bytes;
}

} // namespace

QByteArray sigrokMetadata(const ExportFrame& frame) {
    QByteArray text;
    text += "[global]\n";
    text += QByteArray("sigrok version=") + sigrokVersion + "\n";
    text += "\n[device 1]\n";
    // No "capturefile": that names the logic samples, and a reader looks for them when it is
    // there.
    text += "samplerate=" + QByteArray::number(frame.sampleRate()) + "\n";
    text += "total analog=" + QByteArray::number(frame.channels.size()) + "\n";
    for (std::size_t i = 0; i < frame.channels.size(); ++i)
        text += "analog" + QByteArray::number(i + 1) + "=" + frame.channels[i].name.toUtf8() + "\n";
    return text;
}

std::optional<QByteArray> sigrokSession(const ExportFrame& frame) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!memory) {
        const auto none = fail(QStringLiteral("creating the archive"), zip_error_strerror(&error));
        zip_error_fini(&error);
        return none;
    }
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    if (!archive) {
        const auto none = fail(QStringLiteral("creating the archive"), zip_error_strerror(&error));
        zip_error_fini(&error);
        zip_source_free(memory);
        return none;
    }
    zip_error_fini(&error);
    zip_source_keep(memory); // closing the archive must not free what it was written to

    // libzip reads the entries' bytes when the archive is closed: they stay here until then.
    std::vector<std::pair<QByteArray, QByteArray>> entries; // name, bytes
    entries.emplace_back("version", "2");
    entries.emplace_back("metadata", sigrokMetadata(frame));
    for (std::size_t i = 0; i < frame.channels.size(); ++i)
        entries.emplace_back("analog-1-" + QByteArray::number(i + 1) + "-1",
                             float32Samples(frame.channels[i].volts));
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(),
                                                 static_cast<zip_uint64_t>(bytes.size()), 0);
        if (!source || zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            const auto none =
                fail(QStringLiteral("adding ") + QString::fromLatin1(name), zip_strerror(archive));
            zip_source_free(source);
            zip_discard(archive);
            zip_source_free(memory);
            return none;
        }
    }
    if (zip_close(archive) < 0) {
        const auto none = fail(QStringLiteral("writing the archive"), zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(memory);
        return none;
    }
    auto bytes = readAll(memory);
    zip_source_free(memory);
    return bytes;
}

} // namespace vesk
