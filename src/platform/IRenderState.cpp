/*
 * Gives the render state interface its base behaviour: drawing and state calls do nothing and
 * answer 0, whatever their arguments. Only the HDR flag and the two parameters at the end are
 * really stored, and they can be set in any order.
 */
#include "platform/IRenderState.h"

IRenderState::~IRenderState() = default;

int32_t IRenderState::Init() {
    return 0;
}
int32_t IRenderState::Reserved2() {
    return 0;
}
int32_t IRenderState::Reserved3() {
    return 0;
}
int32_t IRenderState::SetTargetBitmapByRsid(int32_t) {
    return 0;
}
int32_t IRenderState::SetTargetBitmap(BitmapHeader*) {
    return 0;
}
// Stays 0 even after SetTargetBitmap, since the setters here keep nothing.
int32_t IRenderState::HasTargetBitmap() {
    return 0;
}
int32_t IRenderState::DrawTargetBitmap() {
    return 0;
}
int32_t IRenderState::SetFillColour(uint8_t, uint8_t, uint8_t) {
    return 0;
}
// The three outputs are not written, so a caller must give them values beforehand if it reads them
// after this base version.
int32_t IRenderState::GetFillColour(int32_t*, int32_t*, int32_t*) {
    return 0;
}
int32_t IRenderState::SetBorderSize(int32_t, int32_t) {
    return 0;
}
int32_t IRenderState::SetAlpha(uint8_t) {
    return 0;
}
int32_t IRenderState::SetAlphaFloat(float) {
    return 0;
}
// As with GetFillColour, the output keeps whatever the caller put there.
int32_t IRenderState::GetAlpha(float*) {
    return 0;
}
int32_t IRenderState::RestoreAlpha() {
    return 0;
}
int32_t IRenderState::SetColour(float, float, float) {
    return 0;
}
int32_t IRenderState::Reserved16() {
    return 0;
}
int32_t IRenderState::Reserved17(int32_t) {
    return 0;
}
int32_t IRenderState::DrawRect(float, float, float, float) {
    return 0;
}
int32_t IRenderState::DrawRectOutline(float, float, float, float) {
    return 0;
}
int32_t IRenderState::Reserved20() {
    return 0;
}
int32_t IRenderState::Reserved21() {
    return 0;
}
int32_t IRenderState::Reserved22() {
    return 0;
}
int32_t IRenderState::Reserved23() {
    return 0;
}
int32_t IRenderState::Reserved24() {
    return 0;
}
int32_t IRenderState::EnableDepthWrite() {
    return 0;
}
int32_t IRenderState::DisableDepthWrite() {
    return 0;
}
int32_t IRenderState::DisableDepthTest() {
    return 0;
}
int32_t IRenderState::EnableDepthTest() {
    return 0;
}
int32_t IRenderState::Reserved29() {
    return 0;
}
int32_t IRenderState::Reserved30() {
    return 0;
}
int32_t IRenderState::Reserved31(int32_t) {
    return 0;
}
int32_t IRenderState::SetScissorRect(int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IRenderState::Reserved33(int32_t) {
    return 0;
}
int32_t IRenderState::SetWorldMatrix(const CMatrix4*) {
    return 0;
}
int32_t IRenderState::Reserved35(int32_t) {
    return 0;
}
int32_t IRenderState::SetCullNone() {
    return 0;
}
int32_t IRenderState::SetCullBack() {
    return 0;
}
int32_t IRenderState::Reserved38() {
    return 0;
}
int32_t IRenderState::Reserved39() {
    return 0;
}
int32_t IRenderState::SetBlendMode(int32_t) {
    return 0;
}
int32_t IRenderState::Reserved41(int32_t) {
    return 0;
}
int32_t IRenderState::Reserved42(int32_t) {
    return 0;
}
int32_t IRenderState::SetAuxMatrix(const CMatrix4*) {
    return 0;
}
int32_t IRenderState::Reserved44(int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t IRenderState::Reserved45() {
    return 0;
}
int32_t IRenderState::Reserved46() {
    return 0;
}
int32_t IRenderState::ResetUVOffset() {
    return 0;
}
int32_t IRenderState::SetUVOffset(float, float) {
    return 0;
}
int32_t IRenderState::SetObjectParam(float) {
    return 0;
}
int32_t IRenderState::Reserved50(int32_t) {
    return 0;
}

// Returns the stored number itself, not a normalised 0 or 1.
int32_t IRenderState::IsHDREnabled() {
    return mHdrEnabled;
}

// Stores the value unchanged and answers the new setting, not the previous one: passing 2 returns
// 2, and IsHDREnabled then answers 2 as well.
int32_t IRenderState::SetHDREnabled(int32_t on) {
    mHdrEnabled = on;
    return mHdrEnabled;
}

void IRenderState::SetParamFloat(float value) {
    mParamFloat = value;
}

// Hands out the address of the member, not a copy. Later SetParamFloat calls show through the
// pointer, writes through it change the stored value, and it is valid only as long as this object
// lives.
float* IRenderState::GetParamBlock() {
    return &mParamFloat;
}

// Answers the value just stored, as SetHDREnabled does, so the result is no success code: storing
// 0 returns 0.
int32_t IRenderState::SetParamInt(int32_t value) {
    mParamInt = value;
    return mParamInt;
}
