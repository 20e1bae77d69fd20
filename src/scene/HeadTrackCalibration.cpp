/*
 * Keeps the display geometry, fits the matrix that turns tracker head positions into eye
 * positions, and stores the settings behind both in small text files. HeadTrack_SetScreenGeometry
 * derives the display, table and target points; HeadTrack_ComputeCalibration pairs the targets
 * with the calibration vertices and fits the matrix. The vertices come from the built-in sets, the
 * calibration file or the step-by-step capture. Loading only changes the stored values, so
 * HeadTrack_ComputeCalibration has to run afterwards before the matrix reflects them. File access
 * borrows the save layer's current path and puts it back.
 */
#include "engine/FileIO.h"
#include "engine/Log.h"
#include "engine/SaveFolder.h"
#include "engine/Str.h"
#include "host/Process.h"
#include "scene/HeadTrack.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

// Values go by position, so a new field in the struct shifts them; the 14.5 is tableAngle.
const DisplayGeometry kDefaultDisplayGeometry = {
    29.0f, -4000.0f, 1800.0f, 1414.0f, 16.0f, 9.0f,  -24.0f, 15000.0f, 0.0f, 0.0f,
    0.0f,  0.0f,     0.0f,    0.0f,    0.0f,  14.5f, {},     {},       {},
};

const CVector3 kHeadTrackBuiltInCalibration[2][4] = {
    {{-0.26f, -1.11f, 0.025f}, {0.26f, -1.11f, 0.025f}, {0.0f, -0.84f, -0.31f}, {0.0f, -1.16f, -0.25f}},
    {{-0.247186f, -1.236004f, 0.05499998f},
     {0.247186f, -1.236004f, 0.05499998f},
     {0.0f, -1.014569f, -0.307767f},
     {0.0f, -1.307127f, -0.243533f}},
};

// Copied from the constant above, which is defined first in this same file and so is already
// initialised.
DisplayGeometry gDisplayGeometry = kDefaultDisplayGeometry;
HeadTrackCalibration gHeadTrackCalibration = {
    {kHeadTrackBuiltInCalibration[0][0], kHeadTrackBuiltInCalibration[0][1],
     kHeadTrackBuiltInCalibration[0][2], kHeadTrackBuiltInCalibration[0][3]},
    {},
    0,
    {},
    0,
};

namespace {

// Radians per degree of the display geometry (not quite the engine's constant).
constexpr float kGeometryDegToRad = 0.017455555f;
// Files are read into 4,096 zeroed bytes, at most 4,095 of them.
constexpr int kHeadTrackFileMax = 4096;

// Selects a file of the save layer for one access and puts the layer's current file back
// afterwards. While the backup flag is set the access goes to the "bac" variant.
class SaveFileScope {
public:
    // The current path and logical name are copied before SetSavePath replaces them.
    explicit SaveFileScope(const char* logicalName) {
        std::memcpy(mPath, GetSaveFilePath(), sizeof mPath);
        std::memcpy(mName, GetSaveLogicalName(), sizeof mName);
        mName[sizeof mName - 1] = 0;
        SetSavePath(logicalName);
        if (gSaveBackupFlag) SetPathExtension(GetSaveFilePath(), "bac");
    }
    ~SaveFileScope() {
        // The saved path is copied back last, so it wins over whatever the two calls before it
        // left in the buffer.
        if (gSaveBackupFlag) SetPathExtension(GetSaveFilePath(), "dat");
        SetSavePath(mName);
        std::memcpy(GetSaveFilePath(), mPath, sizeof mPath);
    }
    // A copy would restore the save layer a second time.
    SaveFileScope(const SaveFileScope&) = delete;
    SaveFileScope& operator=(const SaveFileScope&) = delete;

private:
    char mPath[kSavePathMax + 1];
    char mName[kSaveLogicalNameMax + 1];
};

// Reads a file into text (kHeadTrackFileMax bytes, zero-terminated); 0 when it cannot be read.
int ReadTextFile(const char* logicalName, char* text) {
    // The buffer is zeroed and its last byte is never offered to the read, so even a file that
    // fills it ends in a zero for the parsers.
    std::memset(text, 0, kHeadTrackFileMax);
    SaveFileScope scope(logicalName);
    return ReadSaveFile(text, kHeadTrackFileMax - 1) ? 1 : 0;
}

void WriteTextFile(const char* logicalName, const char* text) {
    SaveFileScope scope(logicalName);
    WriteSaveFile(text, static_cast<uint32_t>(std::strlen(text)));
}

int32_t EditFile(const char* logicalName) {
    char path[kSavePathMax + 1];
    {
        // The path is copied out inside this block because the scope's destructor puts the
        // previous path back at the closing brace.
        SaveFileScope scope(logicalName);
        std::memcpy(path, GetSaveFilePath(), sizeof path);
    }
    char mapped[PATH_MAX];
    if (!FileIO_MapPath(path, mapped, sizeof mapped)) return 0;
    // An absolute path, so the editor can never take it for an option.
    std::string file = mapped;
    if (file.empty()) return 0;
    if (file[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return 0;
        file = std::string(cwd) + "/" + file;
    }
    const char* args[] = {file.c_str()};
    const char* editor = Process_UserEditor();
    if (!Process_Start(editor, args, 1)) {
        DebugLog("Cannot start the editor %s", editor);
        return 0;
    }
    return 1;
}

CVector3 Add(const CVector3& p, float dx, float dy, float dz) {
    return {p.x + dx, p.y + dy, p.z + dz};
}

} // namespace

void HeadTrack_SetScreenGeometry(float x, float y, float z, float size, float aspectN, float aspectD,
                                 float angle, float sclZBase, float sclZGrad, float skewXbyZ, float skewYbyZ,
                                 float rotYByZ) {
    DisplayGeometry& g = gDisplayGeometry;
    g.x = x, g.y = y, g.z = z, g.size = size, g.aspectN = aspectN, g.aspectD = aspectD, g.angle = angle;
    g.sclZBase = sclZBase, g.sclZGrad = sclZGrad, g.skewXbyZ = skewXbyZ, g.skewYbyZ = skewYbyZ,
    g.rotYByZ = rotYByZ;

    // Full display height: size is half the width, so 16:9 with size 1414 gives 9 / 16 * 1414 * 2
    // = 1590.75.
    const float H = aspectD / aspectN * size * 2.0f;
    const float a = angle * kGeometryDegToRad;
    // The table rectangle uses the complement of tableAngle: 14.5 degrees gives 75.5, so R rises
    // mostly along y. S and R share the edge from S0 to S1 and differ only in tilt.
    const float t = (90.0f - g.tableAngle) * kGeometryDegToRad;
    const CVector3 base = {x, y, z};

    g.S[0] = Add(base, -size, 0.0f, 0.0f);
    g.S[1] = Add(base, size, 0.0f, 0.0f);
    g.S[2] = Add(base, -size, std::sin(a) * H, std::cos(a) * H);
    g.S[3] = Add(base, size, std::sin(a) * H, std::cos(a) * H);
    g.R[0] = Add(base, -size, 0.0f, 0.0f);
    g.R[1] = Add(base, size, 0.0f, 0.0f);
    g.R[2] = Add(base, -size, std::sin(t) * H, std::cos(t) * H);
    g.R[3] = Add(base, size, std::sin(t) * H, std::cos(t) * H);

    const float L = 2828.0f;
    const float ct = std::cos(t), st = std::sin(t);
    // (0, -ct, st) is perpendicular to the table's slope (0, st, ct). C0 and C1 stand L off the
    // table above the two edge corners; C2 and C3 stand half as far off, above the centre line at
    // a third of the height and at the edge.
    g.C[0] = Add(base, -size, -ct * L, st * L);
    g.C[1] = Add(base, size, -ct * L, st * L);
    g.C[2] = Add(base, 0.0f, st * H * 0.333f - ct * L * 0.5f, ct * H * 0.333f + st * L * 0.5f);
    g.C[3] = Add(base, 0.0f, -ct * L * 0.5f, st * L * 0.5f);
}

void HeadTrack_ComputeCalibration() {
    const DisplayGeometry& g = gDisplayGeometry;
    // Derives the points again from the current fields, because the targets depend on tableAngle,
    // which HeadTrack_LoadElevation may have changed.
    HeadTrack_SetScreenGeometry(g.x, g.y, g.z, g.size, g.aspectN, g.aspectD, g.angle, g.sclZBase, g.sclZGrad,
                                g.skewXbyZ, g.skewYbyZ, g.rotYByZ);
    const float beta = -g.elevation * 0.017453292f;
    const float cb = std::cos(beta), sb = std::sin(beta);

    float v[4][3], c[4][3];
    for (int i = 0; i < 4; ++i) {
        const CVector3& V = gHeadTrackCalibration.vertices[i];
        v[i][0] = V.x;
        // Turns the vertex about X by the negated sensor elevation, so that the fit below works on
        // levelled axes.
        v[i][1] = V.y * cb - V.z * sb;
        v[i][2] = V.y * sb + V.z * cb;
        c[i][0] = g.C[i].x;
        c[i][1] = g.C[i].y;
        c[i][2] = g.C[i].z;
    }

    CMatrix4 A = {};
    // Least-squares line per axis, target = scale * head + offset, over the four pairs. For x with
    // the first built-in set and the default geometry: sx = 0, sxx = 0.1352, sy = 116, sxy =
    // 735.28, so D = 0.5408, scale is about 5438.5 and offset is 29.
    for (int k = 0; k < 3; ++k) {
        float sx = 0.0f, sxx = 0.0f, sy = 0.0f, sxy = 0.0f;
        for (int i = 0; i < 4; ++i) {
            sx += v[i][k];
            sxx += v[i][k] * v[i][k];
            sy += c[i][k];
            sxy += v[i][k] * c[i][k];
        }
        const float D = 4.0f * sxx - sx * sx;
        float scale = 0.0f, offset = 0.0f;
        // D is zero when all four vertices share the same value on this axis. Scale and offset
        // then stay 0, which avoids the division and maps every head to 0 on that axis.
        if (D != 0.0f) {
            scale = (4.0f * sxy - sy * sx) / D;
            offset = (sy * sxx - sxy * sx) / D;
        }
        A.m[k * 5] = scale;
        A.m[12 + k] = offset;
    }
    // The same rotation as applied to the vertices above, in row-vector form, so the finished
    // matrix accepts unrotated head positions. Change both together.
    CMatrix4 B = {};
    B.m[0] = 1.0f;
    B.m[5] = cb;
    B.m[6] = sb;
    B.m[9] = -sb;
    B.m[10] = cb;
    B.m[15] = 1.0f;
    // B x A: rotate, then scale and offset.
    Matrix4Multiply(&A, &B, &gHeadTrackCalibration.matrix);
    gHeadTrackCalibration.valid = 1;
}

void HeadTrack_CalibrateStep() {
    HeadTrackState& s = gHeadTrack;
    HeadTrackCalibration& cal = gHeadTrackCalibration;
    s.calibrationStep += 1;
    // The fixed camera would hide the tracked head, so it is switched off for the run and its old
    // value kept for the end or a cancel.
    if (s.calibrationStep == 1) {
        cal.savedFixedCamera = s.fixedCamera;
        s.fixedCamera = 0;
    }
    CVector3 h = {0.0f, 0.0f, 0.0f};
    // A mode of -2.0 or less returns the last smoothed position without polling the library.
    HeadTrack_GetHeadPosition(&h, -3.0f);
    // The step number is the index: step 2 captures C0 and step 5 captures C3.
    if (s.calibrationStep >= 2 && s.calibrationStep <= 5) cal.captures[s.calibrationStep] = h;
    if (s.calibrationStep >= 5) {
        // The vertices change only here, after the last capture, so an abandoned run leaves the
        // previous calibration in force.
        for (int i = 0; i < 4; ++i) cal.vertices[i] = cal.captures[2 + i];
        HeadTrack_SaveCalibration();
        HeadTrack_ComputeCalibration();
        s.calibrationStep = 0;
        s.fixedCamera = cal.savedFixedCamera;
    }
}

// Expects a running calibration, because savedFixedCamera is filled only at step 1. Vertices and
// matrix stay as they were.
void HeadTrack_CalibrateCancel() {
    gHeadTrack.calibrationStep = 0;
    gHeadTrack.fixedCamera = gHeadTrackCalibration.savedFixedCamera;
}

// Any preset other than 0 takes the second set. The calibration file is overwritten too, so
// captured vertices are replaced there as well.
void HeadTrack_SetDefaultCalibration(int32_t preset) {
    const int set = preset == 0 ? 0 : 1;
    for (int i = 0; i < 4; ++i) gHeadTrackCalibration.vertices[i] = kHeadTrackBuiltInCalibration[set][i];
    HeadTrack_SaveCalibration();
    HeadTrack_ComputeCalibration();
}

void HeadTrack_LoadElevation() {
    char text[kHeadTrackFileMax];
    if (!ReadTextFile(kHeadTrackElevationFile, text)) {
        // With no readable file, the current values are written out, which gives the player a file
        // to edit.
        HeadTrack_SaveElevation();
        return;
    }
    const char* p = text;
    ParseSkipBlanksAndComments(&p);
    ParseReadFloat(&p, &gDisplayGeometry.elevation);
    ParseSkipBlanksAndComments(&p);
    ParseReadFloat(&p, &gDisplayGeometry.tableAngle);
}

void HeadTrack_SaveElevation() {
    char text[kHeadTrackFileMax];
    // The order, elevation then table angle, must match HeadTrack_LoadElevation, which skips the
    // heading line as a comment.
    StrPrintf(text, sizeof text, "// kinect elevation, table angle\r\n%f %f\n", gDisplayGeometry.elevation,
              gDisplayGeometry.tableAngle);
    WriteTextFile(kHeadTrackElevationFile, text);
}

void HeadTrack_LoadEnabled() {
    char text[kHeadTrackFileMax];
    // An unreadable file, or one without a number, leaves the switch as it is.
    if (!ReadTextFile(kHeadTrackEnabledFile, text)) return;
    const char* p = text;
    int value = 0;
    if (ParseReadInt(&p, &value)) gHeadTrack.enabled = value;
}

// Written without a heading line, since HeadTrack_LoadEnabled reads the number without skipping
// comments first.
void HeadTrack_SaveEnabled() {
    char text[kHeadTrackFileMax];
    StrPrintf(text, sizeof text, "%i\n", static_cast<int>(gHeadTrack.enabled));
    WriteTextFile(kHeadTrackEnabledFile, text);
}

void HeadTrack_LoadCalibration() {
    char text[kHeadTrackFileMax];
    if (!ReadTextFile(kHeadTrackCalibrationFile, text)) return;
    const char* p = text;
    // Twelve numbers, x y z for each of the targets C0 to C3, in the order
    // HeadTrack_SaveCalibration writes them.
    for (CVector3& v : gHeadTrackCalibration.vertices) {
        for (float* f : {&v.x, &v.y, &v.z}) {
            ParseSkipBlanksAndComments(&p);
            ParseReadFloat(&p, f);
        }
    }
}

void HeadTrack_SaveCalibration() {
    char text[kHeadTrackFileMax];
    int n = StrPrintf(text, sizeof text, "// Calibration Vertices\r\n");
    for (const CVector3& v : gHeadTrackCalibration.vertices) {
        // n is the length written so far, so each line is appended and the space left shrinks with
        // it.
        n += StrPrintf(text + n, static_cast<int>(sizeof text) - n, "%f %f %f\r\n", v.x, v.y, v.z);
    }
    WriteTextFile(kHeadTrackCalibrationFile, text);
}

// Tests only that the file can be read; its contents are not parsed.
int32_t HeadTrack_CalibrationFileValid() {
    char text[kHeadTrackFileMax];
    return ReadTextFile(kHeadTrackCalibrationFile, text);
}

int32_t HeadTrack_EditElevationFile() {
    return EditFile(kHeadTrackElevationFile);
}

int32_t HeadTrack_EditCalibrationFile() {
    return EditFile(kHeadTrackCalibrationFile);
}
