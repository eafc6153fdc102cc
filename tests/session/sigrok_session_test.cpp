#include "session/export_frame.h"
#include "session/float_wav.h"
#include "session/sigrok_session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>

namespace vesk {
namespace {

// Every entry of a zip archive in memory, by name.
std::map<QByteArray, QByteArray> unzip(const QByteArray& archive) {
    std::map<QByteArray, QByteArray> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(
        archive.constData(), static_cast<zip_uint64_t>(archive.size()), 0, &error);
    zip_t* zip =
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(source);
        ADD_FAILURE() << "not a zip archive";
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
        QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
        zip_fclose(file);
        entries[stat.name] = bytes;
    }
    zip_close(zip);
    return entries;
}

QByteArray floats(std::initializer_list<float> values) {
    QByteArray bytes;
    for (float v : values)
        bytes.append(reinterpret_cast<const char*>(&v), 4); // this machine is little-endian
    return bytes;
}

TEST(SigrokSession, TheArchiveHoldsVersionMetadataAndAFileForEachChannel) {
    const ExportFrame frame{{{"CH1", {0.5, -1.25, 0.1}}, {"CH2", {1.0, 2.0, -3.0}}}, 4e-6};
    const std::optional<QByteArray> bytes = sigrokSession(frame);
    ASSERT_TRUE(bytes);
    const auto entries = unzip(*bytes);
    std::vector<QByteArray> names;
    for (const auto& [name, content] : entries)
        names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<QByteArray>{"analog-1-1-1", "analog-1-2-1", "metadata", "version"}));
    EXPECT_EQ(entries.at("version"), "2");
    EXPECT_EQ(entries.at("metadata"), "[global]\n"
                                      "sigrok version=0.5.2\n"
                                      "\n"
                                      "[device 1]\n"
                                      "samplerate=250000\n"
                                      "total analog=2\n"
                                      "analog1=CH1\n"
                                      "analog2=CH2\n");
    EXPECT_EQ(entries.at("analog-1-1-1").toHex(), floats({0.5f, -1.25f, 0.1f}).toHex());
    EXPECT_EQ(entries.at("analog-1-2-1").toHex(), floats({1.0f, 2.0f, -3.0f}).toHex());
}

// What sigrok-cli makes of the file: the sample rate, the channels, and the very samples, which it
// writes out again as float WAV.
class SigrokCli : public ::testing::Test {
protected:
    void SetUp() override {
        program = QStandardPaths::findExecutable("sigrok-cli");
        if (program.isEmpty())
            GTEST_SKIP() << "sigrok-cli is not installed (Debian package sigrok-cli, which "
                            "scripts/install-deps installs)";
        ASSERT_TRUE(dir.isValid());
    }
    // Its standard output; its exit code in exitCode.
    QByteArray run(const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        exitCode = process.exitCode();
        errors = process.readAllStandardError();
        return process.readAllStandardOutput();
    }
    QString program;
    QTemporaryDir dir;
    int exitCode = -1;
    QByteArray errors;
};

TEST_F(SigrokCli, ReadsTheHeldFrameBack) {
    ScopeState s;
    s.capture.timebaseIndex = 6; // 2 ms/div: 5 kHz
    s.capture.ch1ScaleIndex = 0;
    s.capture.ch2ScaleIndex = 4;
    for (int i = 0; i < 512; ++i) {
        s.ch1Raw.push_back(2048 + 1800 * std::sin(i / 20.0));
        s.ch2Raw.push_back(i * 8);
    }
    const ExportFrame frame = exportFrameOf(s);
    const QString path = dir.filePath("held.sr");
    {
        const std::optional<QByteArray> bytes = sigrokSession(frame);
        ASSERT_TRUE(bytes);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*bytes);
    }

    const QByteArray shown = run({"-i", path, "--show"});
    ASSERT_EQ(exitCode, 0) << errors.toStdString();
    EXPECT_TRUE(shown.contains("Samplerate: 5000\n")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Channels: 2\n- CH1: analog\n- CH2: analog\n"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("Analog sample count: 512")) << shown.toStdString();

    // One line a sample, each channel in turn, in volts (two decimals). sigrok-cli 0.7.2 exits
    // with 1 after this output even on files of its own making, so its code says nothing here.
    const QList<QByteArray> lines = run({"-i", path, "-O", "analog"}).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1024) << errors.toStdString();
    static const QRegularExpression line(R"(^(CH[12]): (-?[0-9.]+) V DC$)");
    for (int k = 0; k < 1024; ++k) {
        const auto match = line.match(QString::fromLatin1(lines[k]));
        ASSERT_TRUE(match.hasMatch()) << lines[k].toStdString();
        const ExportChannel& channel = frame.channels[k < 512 ? 0 : 1];
        EXPECT_EQ(match.captured(1), channel.name);
        EXPECT_NEAR(match.captured(2).toDouble(), channel.volts[static_cast<std::size_t>(k % 512)],
                    0.0051);
    }

    // The samples it read, to the bit: its own WAV output of them.
    const QString wavPath = dir.filePath("copy.wav");
    run({"-i", path, "-O", "wav", "-o", wavPath});
    ASSERT_EQ(exitCode, 0) << errors.toStdString();
    QFile wav(wavPath);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    const qsizetype data = bytes.indexOf("data") + 8;
    ASSERT_EQ(bytes.size() - data, 512 * 2 * 4);
    for (std::size_t i = 0; i < 512; ++i)
        for (std::size_t c = 0; c < 2; ++c) {
            float read;
            std::memcpy(&read, bytes.constData() + data + (i * 2 + c) * 4, 4);
            const double volts = frame.channels[c].volts[i];
            ASSERT_NEAR(read, volts, std::abs(volts) * FLT_EPSILON) << "sample " << i;
        }
}

// Another reader of the WAV export: sigrok-cli's WAV input takes its rate, channels and length.
TEST_F(SigrokCli, ReadsTheWavExportToo) {
    ExportFrame frame{
        {{"CH1", std::vector<double>(512, 0.25)}, {"CH2", std::vector<double>(512, -2)}}, 0.2e-3};
    const QString path = dir.filePath("held.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(floatWav(frame));
    file.close();
    const QByteArray shown = run({"-I", "wav", "-i", path, "--show"});
    ASSERT_EQ(exitCode, 0) << errors.toStdString();
    EXPECT_TRUE(shown.contains("Samplerate: 5000\n")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Channels: 2\n")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Analog sample count: 512")) << shown.toStdString();
}

} // namespace
} // namespace vesk
