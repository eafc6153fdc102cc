#include "generator/arbitrary_editor_state.h"

#include "common/debug_log.h"
#include "common/save_file.h"
#include "generator/waveform_file.h"
#include "platform/services.h"
#include "shell/navigator.h"
#include "shell/presenter.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vesk {

namespace {

int roundClamped(double value, int low, int high) {
    return static_cast<int>(
        std::clamp(std::round(value), static_cast<double>(low), static_cast<double>(high)));
}

} // namespace

ArbitraryEditorState::ArbitraryEditorState(const ScreenContext& context,
                                           ArbitraryEditorInputs inputs, QObject* parent)
    : QObject(parent), context_(context), inputs_(std::move(inputs)) {
    if (inputs_.initialSamples && inputs_.initialSamples->size() == sampleCount) {
        samples_ = *inputs_.initialSamples;
        for (int& sample : samples_)
            sample = std::clamp(sample, 0, maxSample);
    } else {
        samples_.assign(sampleCount, midSample);
    }
    for (int k = 0; k < anchorCount; ++k)
        anchorX_[k] = static_cast<int>(std::round(k * double(maxSample) / (anchorCount - 1)));
    initAnchorsFromSamples();
}

ArbitraryEditorState::~ArbitraryEditorState() {
    dispose();
}

void ArbitraryEditorState::dispose() {
    open_ = false;
}

int ArbitraryEditorState::xToIndex(double x, double width) {
    if (!(width > 0))
        return 0;
    return roundClamped(x / width * maxSample, 0, maxSample);
}

int ArbitraryEditorState::yToValue(double y, double height) {
    if (!(height > 0))
        return 0;
    return roundClamped(maxSample - y / height * maxSample, 0, maxSample);
}

// --- Loading ---------------------------------------------------------------------------------

QCoro::Task<> ArbitraryEditorState::loadFromDevice() {
    QPointer<ArbitraryEditorState> self(this);
    auto fetching = inputs_.device->readArbitrarySlot(inputs_.slot);
    const DeviceResult<QByteArray> bytes = co_await std::move(fetching);
    if (!self || !open_)
        co_return;
    loading_ = false;
    if (!bytes || bytes->size() != sampleCount) {
        context_.presenter.showNotice(
            tr("Couldn't read the slot's current contents from the device -- showing "
               "local/cached data instead."));
        emit controlsChanged();
        co_return;
    }
    // The user's edits win over a read that arrives after them.
    if (!undoStack_.empty() || dirty_) {
        emit controlsChanged();
        co_return;
    }
    for (int i = 0; i < sampleCount; ++i)
        samples_[i] = static_cast<unsigned char>(bytes->at(i));
    initAnchorsFromSamples();
    dirty_ = false;
    if (showFourier_)
        computeSpectrum();
    emit samplesChanged();
    emit controlsChanged();
}

// --- Drawing ---------------------------------------------------------------------------------

void ArbitraryEditorState::setEditMode(ArbEditMode mode) {
    if (editMode_ == mode)
        return;
    editMode_ = mode;
    emit samplesChanged(); // the anchors show only in point edit
    emit controlsChanged();
}

void ArbitraryEditorState::dragStart(QPointF point, QSizeF canvas) {
    if (editMode_ == ArbEditMode::freeDraw)
        freeDrawStart(point, canvas);
    else
        pointEditStart(point, canvas);
}

void ArbitraryEditorState::dragUpdate(QPointF point, QSizeF canvas) {
    if (editMode_ == ArbEditMode::freeDraw)
        freeDrawUpdate(point, canvas);
    else
        pointEditUpdate(point, canvas);
}

void ArbitraryEditorState::dragEnd() {
    if (editMode_ == ArbEditMode::freeDraw)
        freeDrawEnd();
    else
        dragAnchor_.reset();
}

void ArbitraryEditorState::freeDrawStart(QPointF point, QSizeF canvas) {
    pushUndo();
    strokeValues_.clear();
    lastDrawIndex_.reset();
    freeDrawUpdate(point, canvas);
    emit controlsChanged();
}

void ArbitraryEditorState::freeDrawUpdate(QPointF point, QSizeF canvas) {
    const int index = xToIndex(point.x(), canvas.width());
    const int value = yToValue(point.y(), canvas.height());
    if (!lastDrawIndex_ || index == *lastDrawIndex_) {
        applyDrawPoint(index, value);
    } else {
        // A fast pointer skips indices: the line from the previous point fills them.
        const int d = index - *lastDrawIndex_;
        const int n = std::abs(d);
        for (int s = 0; s <= n; ++s) {
            const double t = double(s) / n;
            const int i = static_cast<int>(std::round(*lastDrawIndex_ + d * t));
            const int v =
                static_cast<int>(std::round(lastDrawValue_ + t * (value - lastDrawValue_)));
            applyDrawPoint(i, v);
        }
    }
    lastDrawIndex_ = index;
    lastDrawValue_ = value;
    onSamplesChanged();
}

void ArbitraryEditorState::applyDrawPoint(int index, int value) {
    // Within one stroke a sample keeps the highest value the stroke gave it.
    auto [it, inserted] = strokeValues_.try_emplace(index, value);
    if (!inserted)
        it->second = std::max(it->second, value);
    samples_[index] = it->second;
}

void ArbitraryEditorState::freeDrawEnd() {
    strokeValues_.clear();
    lastDrawIndex_.reset();
    initAnchorsFromSamples();
    emit samplesChanged();
}

void ArbitraryEditorState::pointEditStart(QPointF point, QSizeF canvas) {
    int nearest = 0;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (int k = 0; k < anchorCount; ++k) {
        const double distance =
            std::fabs(anchorX_[k] / double(maxSample) * canvas.width() - point.x());
        if (distance < nearestDistance) {
            nearest = k;
            nearestDistance = distance;
        }
    }
    if (nearestDistance > grabDistance)
        return;
    pushUndo();
    dragAnchor_ = nearest;
    pointEditUpdate(point, canvas);
    emit controlsChanged();
}

void ArbitraryEditorState::pointEditUpdate(QPointF point, QSizeF canvas) {
    if (!dragAnchor_)
        return;
    anchorY_[*dragAnchor_] = yToValue(point.y(), canvas.height());
    resampleFromAnchors();
    onSamplesChanged();
}

void ArbitraryEditorState::initAnchorsFromSamples() {
    for (int k = 0; k < anchorCount; ++k)
        anchorY_[k] = samples_[anchorX_[k]];
}

void ArbitraryEditorState::resampleFromAnchors() {
    // A uniform Catmull-Rom spline through the anchors; it rewrites every sample.
    for (int k = 0; k + 1 < anchorCount; ++k) {
        const int x1 = anchorX_[k];
        const int x2 = anchorX_[k + 1];
        if (x2 == x1)
            continue;
        const double p0 = anchorY_[std::max(k - 1, 0)];
        const double p1 = anchorY_[k];
        const double p2 = anchorY_[k + 1];
        const double p3 = anchorY_[std::min(k + 2, anchorCount - 1)];
        for (int j = x1; j <= x2; ++j) {
            const double t = double(j - x1) / (x2 - x1);
            const double v =
                0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                       (3 * p1 - p0 - 3 * p2 + p3) * t * t * t);
            samples_[j] = roundClamped(v, 0, maxSample);
        }
    }
}

void ArbitraryEditorState::onSamplesChanged() {
    dirty_ = true;
    if (showFourier_)
        computeSpectrum();
    emit samplesChanged();
}

void ArbitraryEditorState::replaceSamples(std::vector<int> samples) {
    samples_ = std::move(samples);
    initAnchorsFromSamples();
    onSamplesChanged();
}

// --- Undo ------------------------------------------------------------------------------------

void ArbitraryEditorState::pushUndo() {
    if (undoStack_.size() >= static_cast<size_t>(undoLimit))
        undoStack_.pop_front();
    undoStack_.push_back(samples_);
}

void ArbitraryEditorState::undo() {
    if (undoStack_.empty())
        return;
    std::vector<int> previous = std::move(undoStack_.back());
    undoStack_.pop_back();
    // Dirty even when this returns to the saved state: the device may hold something else by now.
    replaceSamples(std::move(previous));
    emit controlsChanged();
}

// --- Saving and leaving ----------------------------------------------------------------------

QByteArray ArbitraryEditorState::sampleBytes() const {
    QByteArray bytes(sampleCount, '\0');
    for (int i = 0; i < sampleCount; ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned char>(samples_[i]));
    return bytes;
}

QCoro::Task<> ArbitraryEditorState::save() {
    if (saving_)
        co_return;
    QPointer<ArbitraryEditorState> self(this);
    saving_ = true;
    emit controlsChanged();
    auto uploading = inputs_.device->writeArbitrarySlot(inputs_.slot, sampleBytes());
    const DeviceResult<Done> uploaded = co_await std::move(uploading);
    if (!self || !open_)
        co_return;
    saving_ = false;
    if (!uploaded) {
        context_.presenter.showNotice(tr("Upload failed. Check the connection and try again."));
        emit controlsChanged();
        co_return;
    }
    dirty_ = false;
    emit controlsChanged();
    if (inputs_.onSaved)
        inputs_.onSaved(samples_);
    context_.navigator.back();
}

QCoro::Task<> ArbitraryEditorState::requestBack() {
    if (!dirty_) {
        context_.navigator.back();
        co_return;
    }
    QPointer<ArbitraryEditorState> self(this);
    auto asking = context_.presenter.confirm(
        tr("Discard changes?"), tr("This waveform hasn't been saved to the device yet."),
        tr("Discard"), tr("Keep editing"));
    const bool discard = co_await std::move(asking);
    if (!self || !open_ || !discard)
        co_return;
    context_.navigator.back();
}

// --- Fourier panel ---------------------------------------------------------------------------

void ArbitraryEditorState::toggleFourierPanel() {
    showFourier_ = !showFourier_;
    if (showFourier_)
        computeSpectrum();
    emit controlsChanged();
}

void ArbitraryEditorState::setFourierComponent(FourierComponent component) {
    if (fourierComponent_ == component)
        return;
    fourierComponent_ = component;
    emit controlsChanged();
}

void ArbitraryEditorState::computeSpectrum() {
    std::vector<double> normalised(sampleCount);
    for (int n = 0; n < sampleCount; ++n)
        normalised[n] = (samples_[n] - midSample) / double(midSample);
    spectrum_ = FFTUtils::transform(normalised);
}

double ArbitraryEditorState::harmonicSliderValue(int k) const {
    if (!spectrum_ || k < 0 || k >= static_cast<int>(spectrum_->size()))
        return 0;
    const Complex& bin = (*spectrum_)[k];
    const double part = fourierComponent_ == FourierComponent::cosine ? bin.re : bin.im;
    return std::clamp(part / midSample, -sliderLimit, sliderLimit);
}

void ArbitraryEditorState::beginHarmonicDrag(int k) {
    if (!isHarmonicEnabled(k))
        return;
    pushUndo();
    emit controlsChanged();
}

void ArbitraryEditorState::zeroHarmonic(int k) {
    if (!isHarmonicEnabled(k))
        return;
    pushUndo();
    setHarmonicComponent(k, 0);
    emit controlsChanged();
}

void ArbitraryEditorState::setHarmonicComponent(int k, double sliderValue) {
    if (!spectrum_ || !isHarmonicEnabled(k) || k < 0 || k >= harmonicCount)
        return;
    if (!std::isfinite(sliderValue))
        return;
    if (std::fabs(sliderValue) < deadZone)
        sliderValue = 0;
    const double part = std::clamp(sliderValue * midSample, -coefficientLimit, coefficientLimit);
    std::vector<Complex>& spectrum = *spectrum_;
    Complex& bin = spectrum[k];
    if (fourierComponent_ == FourierComponent::cosine)
        bin.re = part;
    else
        bin.im = part;
    // A Hermitian spectrum has a real inverse: the mirrored bin holds the conjugate.
    const int n = static_cast<int>(spectrum.size());
    if (k != 0 && 2 * k != n)
        spectrum[n - k] = bin.conjugate();
    reconstructFromSpectrum();
}

void ArbitraryEditorState::reconstructFromSpectrum() {
    if (!spectrum_)
        return;
    const std::vector<Complex> wave = FFTUtils::inverseTransform(*spectrum_);
    std::vector<int> rebuilt(sampleCount);
    for (int n = 0; n < sampleCount; ++n)
        rebuilt[n] = roundClamped(wave[n].re * midSample + midSample, 0, maxSample);
    // The spectrum stays as edited (not recomputed from the possibly clipped samples), so the
    // sliders keep showing what the user set.
    samples_ = std::move(rebuilt);
    initAnchorsFromSamples();
    dirty_ = true;
    emit samplesChanged();
}

// --- Files -----------------------------------------------------------------------------------

QCoro::Task<> ArbitraryEditorState::importFile() {
    QPointer<ArbitraryEditorState> self(this);
    auto picking = platform::Registry::instance().fileDialogs().openFile(
        tr("Load waveform"), QStringList{QStringLiteral("csv"), QStringLiteral("txt")},
        waveformFileMaxBytes);
    const std::optional<platform::OpenedFile> file = co_await std::move(picking);
    if (!self || !open_ || !file)
        co_return;
    if (file->bytes.size() > waveformFileMaxBytes) {
        context_.presenter.showNotice(tr("That file is too large for a waveform (over 4 MiB)."));
        co_return;
    }
    WaveformImport imported = parseWaveformFile(file->bytes);
    if (imported.samples.empty()) {
        context_.presenter.showNotice(tr("Could not find any numeric samples in that file."));
        co_return;
    }
    pushUndo();
    replaceSamples(std::move(imported.samples));
    emit controlsChanged();
    context_.presenter.showNotice(waveformImportNotice(imported.count));
}

QCoro::Task<> ArbitraryEditorState::backupToFile() {
    QPointer<ArbitraryEditorState> self(this);
    const QString name = waveformBackupName(inputs_.slot, QDateTime::currentMSecsSinceEpoch());
    auto saving = saveThroughDialog(tr("Backup waveform"), name, QStringLiteral("csv"),
                                    waveformBackupText(samples_));
    const SaveOutcome outcome = co_await std::move(saving);
    if (outcome.kind == SaveOutcome::Kind::failed)
        debugLog(QStringLiteral("Arb CSV Backup Error: ") + outcome.error);
    if (!self || !open_ || outcome.kind == SaveOutcome::Kind::cancelled)
        co_return;
    if (outcome.kind == SaveOutcome::Kind::failed)
        context_.presenter.showNotice(tr("Error saving CSV: %1").arg(outcome.error));
    else
        context_.presenter.showNotice(tr("Saved to %1").arg(outcome.path));
}

} // namespace vesk
