// Between the oscilloscope's state and what a session keeps of it: one line a setting, so that a
// setting added to the session is added here on both sides.

#include "session/session_file.h"

namespace vesk {

ScopeSettings scopeSettingsOf(const ScopeState& st) {
    ScopeSettings s;
    s.timebaseIndex = st.timebaseIndex;
    s.ch1ScaleIndex = st.ch1ScaleIndex;
    s.ch2ScaleIndex = st.ch2ScaleIndex;
    s.mathScaleIndex = st.mathScaleIndex;
    s.ch1Offset = st.ch1Offset;
    s.ch2Offset = st.ch2Offset;
    s.mathOffset = st.mathOffset;
    s.triggerChannel = st.triggerSource();
    s.isRisingEdge = st.isRisingEdge;
    s.triggerLevel = st.triggerLevel;
    s.triggerPosition = st.triggerPosition;
    s.channelSelection = st.channelSelection;
    s.mathMode = st.mathMode;
    s.measureMode = st.measureMode;
    s.cursorT1 = st.cursorT1;
    s.cursorT2 = st.cursorT2;
    s.cursorV1Ch1 = st.cursorV1Ch1;
    s.cursorV2Ch1 = st.cursorV2Ch1;
    s.cursorV1Ch2 = st.cursorV1Ch2;
    s.cursorV2Ch2 = st.cursorV2Ch2;
    s.cursorV1Math = st.cursorV1Math;
    s.cursorV2Math = st.cursorV2Math;
    s.ch1MeasureType = st.ch1MeasureType;
    s.ch2MeasureType = st.ch2MeasureType;
    s.view = st.multimeterMode;
    s.advancedMode = st.advancedMode;
    s.controlsExpanded = st.controlsExpanded;
    s.generatorVisible = st.isGeneratorVisible;
    return s;
}

void applyScopeSettings(const ScopeSettings& s, ScopeState& st) {
    st.timebaseIndex = s.timebaseIndex;
    st.ch1ScaleIndex = s.ch1ScaleIndex;
    st.ch2ScaleIndex = s.ch2ScaleIndex;
    st.mathScaleIndex = s.mathScaleIndex;
    st.ch1Offset = s.ch1Offset;
    st.ch2Offset = s.ch2Offset;
    st.mathOffset = s.mathOffset;
    st.triggerChannel = s.triggerChannel;
    st.isRisingEdge = s.isRisingEdge;
    st.triggerLevel = s.triggerLevel;
    st.triggerPosition = s.triggerPosition;
    st.channelSelection = s.channelSelection;
    st.mathMode = s.mathMode;
    st.measureMode = s.measureMode;
    st.cursorT1 = s.cursorT1;
    st.cursorT2 = s.cursorT2;
    st.cursorV1Ch1 = s.cursorV1Ch1;
    st.cursorV2Ch1 = s.cursorV2Ch1;
    st.cursorV1Ch2 = s.cursorV1Ch2;
    st.cursorV2Ch2 = s.cursorV2Ch2;
    st.cursorV1Math = s.cursorV1Math;
    st.cursorV2Math = s.cursorV2Math;
    st.ch1MeasureType = s.ch1MeasureType;
    st.ch2MeasureType = s.ch2MeasureType;
    st.multimeterMode = s.view;
    st.advancedMode = s.advancedMode;
    st.controlsExpanded = s.controlsExpanded;
    st.isGeneratorVisible = s.generatorVisible;
}

} // namespace vesk
