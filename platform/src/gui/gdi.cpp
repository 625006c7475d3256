// Drawing over QPainter: device contexts on window images, bitmaps and
// printer pages; pens, brushes, fonts and bitmaps; lines, shapes, text and
// block transfers; saving images as PNG.
//
// Thin solid and styled lines on images are drawn pixel by pixel (start point
// included, end point excluded, the mix mode applied per pixel), so that a
// cursor drawn twice with R2_XORPEN / R2_NOT disappears exactly. TextOut keeps
// the layout of the texts it draws (see PlatformTextCache).
#include "gui.h"

#include "platform/file.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPrinter>
#include <QTextLayout>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace {

PlatformGdi *MakeStockPen(COLORREF c, int style) {
  PlatformGdi *g = new PlatformGdi{PlatformGdi::PEN};
  g->stock = true;
  g->color = c;
  g->pen_style = style;
  return g;
}
PlatformGdi *MakeStockBrush(COLORREF c, bool null_brush) {
  PlatformGdi *g = new PlatformGdi{PlatformGdi::BRUSH};
  g->stock = true;
  g->color = c;
  g->null_brush = null_brush;
  return g;
}
PlatformGdi *MakeStockFont(const QFont &f) {
  PlatformGdi *g = new PlatformGdi{PlatformGdi::FONT};
  g->stock = true;
  g->qfont = f;
  return g;
}

// Builds the stock table once, on first use and from any thread, through call_once. An index
// outside 0..19 returns nullptr, and so does any slot the lambda leaves unset. Every entry is
// marked stock, so DeleteObject refuses it. The DC_BRUSH and DC_PEN entries carry no colour of
// their own: PenColor and BrushColor recognise them by identity and use the DC's dc_pen and
// dc_brush instead.
HGDIOBJ Stock(int index) {
  static std::once_flag once;
  static HGDIOBJ table[20] = {};
  std::call_once(once, [] {
    table[WHITE_BRUSH] = MakeStockBrush(RGB(255, 255, 255), false);
    table[LTGRAY_BRUSH] = MakeStockBrush(RGB(192, 192, 192), false);
    table[GRAY_BRUSH] = MakeStockBrush(RGB(128, 128, 128), false);
    table[DKGRAY_BRUSH] = MakeStockBrush(RGB(64, 64, 64), false);
    table[BLACK_BRUSH] = MakeStockBrush(RGB(0, 0, 0), false);
    table[NULL_BRUSH] = MakeStockBrush(0, true);
    table[WHITE_PEN] = MakeStockPen(RGB(255, 255, 255), PS_SOLID);
    table[BLACK_PEN] = MakeStockPen(RGB(0, 0, 0), PS_SOLID);
    table[NULL_PEN] = MakeStockPen(0, PS_NULL);
    // The fixed, variable and system faces are sized in pixels (13), so they look the same on any
    // device. DEFAULT_GUI_FONT is sized in points (8), so its pixel size follows the DPI of the
    // device it is measured on.
    QFont fixed("Monospace");
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPixelSize(13);
    QFont var("Sans Serif");
    var.setStyleHint(QFont::SansSerif);
    var.setPixelSize(13);
    QFont system = var;
    system.setBold(true);
    table[OEM_FIXED_FONT] = MakeStockFont(fixed);
    table[ANSI_FIXED_FONT] = MakeStockFont(fixed);
    table[ANSI_VAR_FONT] = MakeStockFont(var);
    table[SYSTEM_FONT] = MakeStockFont(system);
    table[DEVICE_DEFAULT_FONT] = MakeStockFont(system);
    table[SYSTEM_FIXED_FONT] = MakeStockFont(fixed);
    QFont gui("Sans Serif");
    gui.setStyleHint(QFont::SansSerif);
    gui.setPointSize(8);
    table[DEFAULT_GUI_FONT] = MakeStockFont(gui);
    table[DC_BRUSH] = MakeStockBrush(RGB(255, 255, 255), false);
    table[DC_PEN] = MakeStockPen(0, PS_SOLID);
  });
  // The range check comes after call_once, so the table is fully built before any entry is
  // returned.
  if (index < 0 || index >= 20) return nullptr;
  return table[index];
}

QImage *Surface(HDC dc) { return dc ? dc->image : nullptr; }

// Ends and frees the DC's lazily made painter. Callers do this before writing an image's pixels
// directly, reading them, swapping the image or saving it, so that pending QPainter work is
// flushed and the painter no longer holds the device. The next DcPainter call begins a fresh
// painter and applies the clip again.
void EndPainter(HDC dc) {
  if (dc && dc->painter) {
    dc->painter->end();
    delete dc->painter;
    dc->painter = nullptr;
  }
}

// With DC_PEN selected, the colour is the one SetDCPenColor stored on the DC. A missing pen gives
// black (0). dc must not be null.
COLORREF PenColor(HDC dc) {
  if (dc->pen == Stock(DC_PEN)) return dc->dc_pen;
  return dc->pen ? dc->pen->color : 0;
}

// Like PenColor, but for the given brush, which need not be the selected one: FillRect and
// FrameRect pass their own.
COLORREF BrushColor(HDC dc, HBRUSH b) {
  if (b == Stock(DC_BRUSH)) return dc->dc_brush;
  return b ? b->color : 0;
}

// A null or hollow brush paints nothing. A hatch of 0 or more picks one of the six Qt patterns
// modulo 6, so hatch 7 draws like hatch 1. A negative hatch paints solid colour.
QBrush ToQBrush(HDC dc, HBRUSH b) {
  if (!b || b->null_brush) return Qt::NoBrush;
  QColor c = ToQColor(BrushColor(dc, b));
  if (b->hatch >= 0) {
    static const Qt::BrushStyle styles[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                            Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(c, styles[b->hatch % 6]);
  }
  return QBrush(c);
}

// Only R2_XORPEN and R2_NOT have QPainter equivalents. Every other mix mode paints plainly with
// SourceOver on painter paths. Modes such as R2_BLACK or R2_NOP take effect only on the thin-line
// pixel path in MixPixel.
QPainter::CompositionMode RopMode(int rop2) {
  switch (rop2) {
  case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
  case R2_NOT: return QPainter::RasterOp_NotDestination;
  default: return QPainter::CompositionMode_SourceOver;
  }
}

// Applies the mix mode to one pixel of an image.
// The pixels of a surface, taken once per line drawn (the image is detached
// and its row pointer computed once, not for every pixel).
struct PixelTarget {
  // Taken from a detached image, so writes through bits reach that image alone. The stride is
  // bytes per row, which can exceed width * 4.
  uchar *bits;
  qsizetype stride;
  int width, height;
  // Applied only when clipped is set, mirroring the DC's clip and clipped fields at the moment the
  // line starts.
  QRect clip;
  bool clipped;
};

// Pixels outside the image or the clip are skipped without error. Every write forces alpha to
// 0xFF, so the image stays opaque. Example with R2_XORPEN: destination 0xFF102030 and colour
// 0xFFFFFFFF give 0xFFEFDFCF, and a second identical pass restores 0xFF102030. Any mode not listed
// (R2_COPYPEN, for example) writes the pen colour.
inline void MixPixel(const PixelTarget &t, int x, int y, QRgb color, int rop2) {
  if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
  if (t.clipped && !t.clip.contains(x, y)) return;
  QRgb *line = reinterpret_cast<QRgb *>(t.bits + y * t.stride);
  QRgb d = line[x];
  switch (rop2) {
  case R2_XORPEN: line[x] = 0xFF000000u | ((d ^ color) & 0x00FFFFFFu); break;
  case R2_NOT: line[x] = 0xFF000000u | (~d & 0x00FFFFFFu); break;
  case R2_BLACK: line[x] = 0xFF000000u; break;
  case R2_WHITE: line[x] = 0xFFFFFFFFu; break;
  case R2_NOP: break;
  default: line[x] = 0xFF000000u | (color & 0x00FFFFFFu); break;
  }
}

// On/off lengths of the styled pens, in pixels.
bool PatternOn(int style, int n) {
  // n counts pixels from the start of each Line call, so every segment starts its pattern afresh.
  // Example for PS_DASH: n = 20 gives 20 % 24 = 20, which is not below 18, so that pixel is in the
  // gap. PS_DASHDOT repeats 18 on, 6 off, 3 on, 3 off every 30 pixels.
  switch (style) {
  case PS_DASH: return n % 24 < 18;
  case PS_DOT: return n % 6 < 3;
  case PS_DASHDOT: {
    int k = n % 30;
    return k < 18 || (k >= 24 && k < 27);
  }
  case PS_DASHDOTDOT: {
    int k = n % 36;
    return k < 18 || (k >= 24 && k < 27) || (k >= 30 && k < 33);
  }
  default: return true;
  }
}

// Draws the line (x0,y0)-(x1,y1) without its end point.
void ThinLine(HDC dc, int x0, int y0, int x1, int y1) {
  // Callers reach this only through Line after UseThinLines has confirmed an image, so img is not
  // null. img->bits() is called once for the whole line rather than per pixel.
  QImage *img = Surface(dc);
  HPEN pen = dc->pen;
  if (!pen || pen->pen_style == PS_NULL) return;
  QRgb color = ToQColor(PenColor(dc)).rgb();
  PixelTarget t{img->bits(), img->bytesPerLine(), img->width(), img->height(), dc->clip, dc->clipped};
  // Integer Bresenham. dx counts positive and dy negative, and err tracks both. Example (0,0) to
  // (3,1): dx = 3, dy = -1, err = 2, which plots (0,0), (1,0) and (2,1), then stops on reaching
  // (3,1) without plotting it. A zero-length line plots nothing.
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy, n = 0;
  int x = x0, y = y0;
  while (!(x == x1 && y == y1)) {
    // The pattern counter advances for every step, plotted or not, so gaps keep their length.
    if (PatternOn(pen->pen_style, n)) MixPixel(t, x, y, color, dc->rop2);
    ++n;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Pens of width 0 or 1 on an image take the pixel path. Wider pens, and DCs with no image (a
// printer page), go through QPainter, where only the XOR and NOT modes survive.
bool UseThinLines(HDC dc) { return dc->image && dc->pen && dc->pen->pen_width <= 1; }

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  if (!dc->pen || dc->pen->pen_style == PS_NULL) return;
  if (UseThinLines(dc)) {
    // The pixel path writes the image behind the painter's back. Ending the painter first puts its
    // earlier drawing into the pixels before ThinLine writes over them.
    EndPainter(dc); // pixels are written directly
    ThinLine(dc, x0, y0, x1, y1);
    return;
  }
  QPainter *p = DcPainter(dc);
  if (!p) return;
  // Indexed by pen_style clamped to 6. PS_NULL at index 5 maps to NoPen, and index 6 and above
  // draw solid.
  static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                        Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
  QPen pen(ToQColor(PenColor(dc)), std::max(1, dc->pen->pen_width), styles[std::min(dc->pen->pen_style, 6)],
           Qt::FlatCap, Qt::MiterJoin);
  p->setPen(pen);
  // The mix mode is set for this one line and then reset, so fills and text drawn later through
  // the same painter are not affected.
  p->setCompositionMode(RopMode(dc->rop2));
  p->drawLine(x0, y0, x1, y1);
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// A DC with no font selected measures and draws with the stock SYSTEM_FONT.
const QFont &DcFont(HDC dc) {
  if (dc->font) return dc->font->qfont;
  return static_cast<HFONT>(Stock(SYSTEM_FONT))->qfont;
}

// SRCCOPY and every raster op not listed map to Source, which replaces destination pixels outright
// rather than blending over them.
QPainter::CompositionMode BltMode(DWORD rop) {
  switch (rop) {
  case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
  case SRCAND: return QPainter::RasterOp_SourceAndDestination;
  case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
  default: return QPainter::CompositionMode_Source;
  }
}

// Shows what was drawn on a window's image.
void ShowWindowDc(HDC dc) {
  // The window's canvas is shown by its client widget. This schedules that widget's repaint.
  // Memory and printer DCs are left alone.
  if (dc && dc->kind == PlatformDc::WINDOW && Win(dc->hwnd) && Win(dc->hwnd)->client) Win(dc->hwnd)->client->update();
}

} // namespace

// Drawing on a window's image from a worker thread runs on the GUI thread,
// so that it never races the window's own painting.
#define ON_GUI_FOR_WINDOW(dc, type, call)                                                  \
  if ((dc) && (dc)->kind == PlatformDc::WINDOW && !OnGuiThread() && GuiReady())            \
    return OnGui<type>([&]() -> type { return call; });

HBRUSH StockBrush(int index) { return (HBRUSH)Stock(index); }

// The painter is created on first use and kept on the DC until EndPainter. An image takes
// precedence over a paint device. A null image, or a begin that fails, returns nullptr, and
// callers treat that as a failed draw. Later clip changes reach a live painter through
// IntersectClipRect and SelectClipRgn.
QPainter *DcPainter(HDC dc) {
  if (!dc) return nullptr;
  if (!dc->painter) {
    QPaintDevice *dev = dc->image ? static_cast<QPaintDevice *>(dc->image) : dc->device;
    if (!dev) return nullptr;
    if (dc->image && dc->image->isNull()) return nullptr;
    dc->painter = new QPainter;
    if (!dc->painter->begin(dev)) {
      delete dc->painter;
      dc->painter = nullptr;
      return nullptr;
    }
    if (dc->clipped) dc->painter->setClipRect(dc->clip);
  }
  return dc->painter;
}

// Draws on the window's canvas image, not on its widget. The canvas is created on first use at the
// client size, or 1x1 with no client. Each call returns a new DC that the caller owns; ReleaseDC
// and EndPaint free it through DeleteDcRecord.
HDC MakeWindowDc(HWND hwnd) {
  PlatformWindow *w = Win(hwnd);
  if (!w) return nullptr;
  if (w->canvas.isNull()) ResizeCanvas(w, w->client ? w->client->size() : QSize(1, 1));
  PlatformDc *dc = new PlatformDc;
  dc->kind = PlatformDc::WINDOW;
  dc->hwnd = hwnd;
  dc->image = &w->canvas;
  dc->pen = (HPEN)Stock(BLACK_PEN);
  dc->brush = (HBRUSH)Stock(WHITE_BRUSH);
  // Made once per control and stored on the window. It is marked stock so DeleteObject refuses it.
  // Custom windows and dialogs keep the stock system font.
  if (!w->font && w->frame && w->kind != K_CUSTOM && w->kind != K_DIALOG) {
    // A control's device context measures with the font the control shows.
    PlatformGdi *f = new PlatformGdi{PlatformGdi::FONT};
    f->stock = true;
    f->qfont = w->frame->font();
    w->font = f;
  }
  dc->font = w->font ? w->font : (HFONT)Stock(SYSTEM_FONT);
  return dc;
}

// Drops one selection count from each selected object so the program can delete them afterwards.
// own_bitmap is the default bitmap a memory DC made for itself; it is freed here, while bitmaps
// the program selected are not.
void DeleteDcRecord(HDC dc) {
  if (!dc) return;
  EndPainter(dc);
  for (HGDIOBJ o : {(HGDIOBJ)dc->pen, (HGDIOBJ)dc->brush, (HGDIOBJ)dc->font, (HGDIOBJ)dc->bitmap})
    if (o && o->selected > 0) --o->selected;
  delete dc->own_bitmap;
  delete dc;
}

// The paint rectangle is the accumulated invalid rectangle, or the whole canvas when nothing was
// invalidated. The flags are cleared before WM_ERASEBKGND is sent, so an invalidation raised while
// erasing or painting is kept for the next paint. fErase comes out TRUE only when the window
// procedure returned 0 from the erase; DefDlgProc returns 1, so dialogs get FALSE.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT *paint) {
  return OnGui<HDC>([&]() -> HDC {
    PlatformWindow *w = Win(hwnd);
    if (!w) return nullptr;
    HDC dc = MakeWindowDc(hwnd);
    QRect r = w->invalid ? w->invalid_rect : QRect(QPoint(0, 0), w->canvas.size());
    bool erase = w->erase;
    w->invalid = false;
    w->erase = false;
    if (erase) {
      if (!CallProc(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0)) erase = true;
      else erase = false;
    }
    if (paint) {
      paint->hdc = dc;
      paint->fErase = erase ? TRUE : FALSE;
      paint->rcPaint = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    return dc;
  });
}

// The client widget is updated even without a paint DC, so the canvas is shown in either case.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT *paint) {
  return OnGui<BOOL>([&]() -> BOOL {
    if (paint && paint->hdc) {
      ShowWindowDc(paint->hdc);
      DeleteDcRecord(paint->hdc);
    }
    if (Win(hwnd) && Win(hwnd)->client) Win(hwnd)->client->update();
    return TRUE;
  });
}

HDC GetDC(HWND hwnd) {
  return OnGui<HDC>([&]() -> HDC { return MakeWindowDc(hwnd); });
}

// The window argument is ignored; the DC alone says which canvas to show before it is freed.
int ReleaseDC(HWND, HDC dc) {
  return OnGui<int>([&]() -> int {
    if (!dc) return 0;
    ShowWindowDc(dc);
    DeleteDcRecord(dc);
    return 1;
  });
}

// Each memory DC starts with its own 1x1 black bitmap. It is marked stock with a selection count
// of 1, so the program cannot delete it, and DeleteDcRecord frees it through own_bitmap. The
// argument DC is ignored.
HDC CreateCompatibleDC(HDC) {
  static QImage one;
  PlatformDc *dc = new PlatformDc;
  dc->kind = PlatformDc::MEMORY;
  HBITMAP b = PlatformCreateBitmap(1, 1, nullptr);
  b->stock = true; // the default bitmap of a memory DC is not the program's
  dc->bitmap = b;
  dc->own_bitmap = b;
  b->selected = 1;
  dc->image = &b->image;
  dc->pen = (HPEN)Stock(BLACK_PEN);
  dc->brush = (HBRUSH)Stock(WHITE_BRUSH);
  dc->font = (HFONT)Stock(SYSTEM_FONT);
  return dc;
}

// Printer DCs are torn down by DeletePrinterDc. Every other kind goes through the same record
// teardown as ReleaseDC.
BOOL DeleteDC(HDC dc) {
  if (!dc) return FALSE;
  if (dc->kind == PlatformDc::PRINTER) {
    extern void DeletePrinterDc(HDC dc);
    DeletePrinterDc(dc);
    return TRUE;
  }
  DeleteDcRecord(dc);
  return TRUE;
}

// Returns the depth after pushing, 1 for the first save, which RestoreDC takes as its positive
// index. The selected bitmap is not part of the saved state.
int SaveDC(HDC dc) {
  if (!dc) return 0;
  dc->saved.push_back(PlatformDc::Saved{dc->pen, dc->brush, dc->font, dc->text_color, dc->bk_color, dc->bk_mode,
                                        dc->rop2, dc->align, dc->pos, dc->clip, dc->clipped});
  return (int)dc->saved.size();
}

// A positive value names a save level, and a negative one counts back from the newest. Example
// with three saves: -1 gives at = 2, restores the third and leaves two, while 2 gives at = 1 and
// leaves one. A value of 0 gives at = -1 and fails.
BOOL RestoreDC(HDC dc, int saved) {
  if (!dc || dc->saved.empty()) return FALSE;
  int at = saved < 0 ? (int)dc->saved.size() + saved : saved - 1;
  if (at < 0 || at >= (int)dc->saved.size()) return FALSE;
  PlatformDc::Saved s = dc->saved[at];
  dc->saved.resize(at);
  // Restoring through SelectObject keeps the selection counts right for the objects swapped in and
  // out.
  SelectObject(dc, s.pen);
  SelectObject(dc, s.brush);
  SelectObject(dc, s.font);
  dc->text_color = s.text_color;
  dc->bk_color = s.bk_color;
  dc->bk_mode = s.bk_mode;
  dc->rop2 = s.rop2;
  dc->align = s.align;
  dc->pos = s.pos;
  dc->clip = s.clip;
  dc->clipped = s.clipped;
  // Ending the painter makes the restored clip take effect when the next painter is begun.
  EndPainter(dc);
  return TRUE;
}

// Not stock and not selected, so DeleteObject frees it once it is no longer selected into any DC.
HPEN CreatePen(int style, int width, COLORREF color) {
  PlatformGdi *g = new PlatformGdi{PlatformGdi::PEN};
  g->pen_style = style;
  g->pen_width = width;
  g->color = color;
  return g;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  PlatformGdi *g = new PlatformGdi{PlatformGdi::BRUSH};
  g->color = color;
  return g;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  PlatformGdi *g = new PlatformGdi{PlatformGdi::BRUSH};
  g->color = color;
  g->hatch = hatch;
  return g;
}

// Maps the requested face to a generic family (monospace, serif or sans serif) unless a specific
// face is named. The LOGFONT is kept as given so GetObject can return it unchanged.
HFONT CreateFontIndirect(const LOGFONT *lf) {
  if (!lf) return nullptr;
  PlatformGdi *g = new PlatformGdi{PlatformGdi::FONT};
  g->logfont = *lf;
  QString face = QString::fromWCharArray(lf->lfFaceName);
  QFont f;
  // The upper four bits of lfPitchAndFamily hold the family and the low two bits the pitch.
  int family = lf->lfPitchAndFamily & 0xF0;
  bool fixed = (lf->lfPitchAndFamily & 0x3) == FIXED_PITCH || family == FF_MODERN ||
               face.contains("Courier", Qt::CaseInsensitive) || face.contains("Mono", Qt::CaseInsensitive);
  if (fixed) {
    f.setFamily("Monospace");
    f.setStyleHint(QFont::TypeWriter);
  } else if (family == FF_ROMAN || face.contains("Times", Qt::CaseInsensitive) || face.contains("Roman", Qt::CaseInsensitive)) {
    f.setFamily("Serif");
    f.setStyleHint(QFont::Serif);
  } else {
    f.setFamily(face.isEmpty() || face.contains("Sans", Qt::CaseInsensitive) || face == "Arial" ? QString("Sans Serif") : face);
    f.setStyleHint(QFont::SansSerif);
  }
  // A negative height is the character height in pixels, a positive one the cell height, and 0
  // falls back to 13 pixels.
  int h = lf->lfHeight;
  if (h < 0) f.setPixelSize(-h);
  else if (h > 0) {
    // A positive height is the cell height (ascent + descent).
    f.setPixelSize(h);
    QFontMetrics fm(f);
    // Scales the pixel size so the resulting cell height comes near h. Example: h = 20 with
    // fm.height() = 23 at pixel size 20 gives round(400 / 23) = 17.
    int px = (int)std::lround((double)h * h / std::max(1, fm.height()));
    f.setPixelSize(std::max(1, px));
  } else {
    f.setPixelSize(13);
  }
  // FW_BOLD and above map to Bold, FW_SEMIBOLD and above to DemiBold, 1 to FW_LIGHT to Light, and
  // 0 or anything else to Normal.
  f.setWeight(lf->lfWeight >= FW_BOLD ? QFont::Bold : lf->lfWeight >= FW_SEMIBOLD ? QFont::DemiBold
              : lf->lfWeight > 0 && lf->lfWeight <= FW_LIGHT ? QFont::Light : QFont::Normal);
  f.setItalic(lf->lfItalic != 0);
  f.setUnderline(lf->lfUnderline != 0);
  f.setStrikeOut(lf->lfStrikeOut != 0);
  if (lf->lfQuality == ANTIALIASED_QUALITY) f.setStyleStrategy(QFont::PreferAntialias);
  g->qfont = f;
  return g;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strike_out, DWORD char_set, DWORD out_precision, DWORD clip_precision, DWORD quality,
                 DWORD pitch_and_family, LPCTSTR face) {
  // Zero-initialised, and the copy takes at most LF_FACESIZE - 1 characters, so lfFaceName stays
  // terminated even for a long face.
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = (BYTE)italic;
  lf.lfUnderline = (BYTE)underline;
  lf.lfStrikeOut = (BYTE)strike_out;
  lf.lfCharSet = (BYTE)char_set;
  lf.lfOutPrecision = (BYTE)out_precision;
  lf.lfClipPrecision = (BYTE)clip_precision;
  lf.lfQuality = (BYTE)quality;
  lf.lfPitchAndFamily = (BYTE)pitch_and_family;
  if (face) wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// pixels holds width * height 32-bit values, row after row from the top, each row exactly width *
// 4 bytes. The image is at least 1x1. Without pixels it is filled black.
HBITMAP PlatformCreateBitmap(int width, int height, const uint32_t *pixels) {
  PlatformGdi *g = new PlatformGdi{PlatformGdi::BITMAP};
  g->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  if (pixels) {
    for (int y = 0; y < height; ++y) memcpy(g->image.scanLine(y), pixels + (size_t)y * width, (size_t)width * 4);
  } else {
    g->image.fill(Qt::black);
  }
  return g;
}

// The DC is ignored; the result is always an RGB32 bitmap filled black. A width or height of 0 or
// less returns nullptr.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  HBITMAP b = PlatformCreateBitmap(width, height, nullptr);
  return b;
}

namespace {
struct BitmapResource {
  int width, height;
  std::vector<uint32_t> pixels;
};
// A function-local static, so the map exists before the first registration from any thread.
std::map<int, BitmapResource> &Bitmaps() {
  static std::map<int, BitmapResource> m;
  return m;
}
std::mutex g_bitmap_mutex;
} // namespace

// Copies the pixels, so the caller's buffer need not outlive the call. Registering an id again
// replaces the earlier image.
void PlatformRegisterBitmap(int id, int width, int height, const uint32_t *pixels) {
  std::lock_guard<std::mutex> lock(g_bitmap_mutex);
  Bitmaps()[id] = BitmapResource{width, height, std::vector<uint32_t>(pixels, pixels + (size_t)width * height)};
}

// Only integer ids are looked up; a string name returns nullptr. Each call builds a new bitmap
// from the registered pixels, and the caller owns it.
HBITMAP LoadBitmap(HINSTANCE, LPCTSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  std::lock_guard<std::mutex> lock(g_bitmap_mutex);
  auto it = Bitmaps().find((int)(UINT_PTR)name);
  if (it == Bitmaps().end()) return nullptr;
  return PlatformCreateBitmap(it->second.width, it->second.height, it->second.pixels.data());
}

// The colour-map arguments are ignored; the id is loaded as a plain bitmap.
HBITMAP CreateMappedBitmap(HINSTANCE instance, INT_PTR id, UINT, void *, int) {
  return LoadBitmap(instance, MAKEINTRESOURCE(id));
}

HGDIOBJ GetStockObject(int index) { return Stock(index); }

// A fixed palette. Indexes not listed get the button-face grey.
COLORREF GetSysColor(int index) {
  switch (index) {
  case COLOR_WINDOW: return RGB(255, 255, 255);
  case COLOR_WINDOWTEXT:
  case COLOR_BTNTEXT:
  case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
  case COLOR_BTNFACE: return RGB(240, 240, 240);
  case COLOR_BTNSHADOW: return RGB(160, 160, 160);
  case COLOR_GRAYTEXT: return RGB(109, 109, 109);
  case COLOR_HIGHLIGHT: return RGB(0, 120, 215);
  case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
  case COLOR_SCROLLBAR: return RGB(200, 200, 200);
  case COLOR_BACKGROUND: return RGB(0, 0, 0);
  default: return RGB(240, 240, 240);
  }
}

HBRUSH GetSysColorBrush(int index) {
  // Kept for the life of the process, like the system's: the table is never
  // destroyed, so its brushes stay reachable to the end.
  static std::mutex m;
  static auto *brushes = new std::map<int, HBRUSH>;
  std::lock_guard<std::mutex> lock(m);
  // operator[] inserts a null slot on the first request for an index, so each index builds its
  // brush once and returns the same one afterwards.
  HBRUSH &b = (*brushes)[index];
  if (!b) {
    b = CreateSolidBrush(GetSysColor(index));
    b->stock = true;
  }
  return b;
}

// The DC's slot for the object's kind is swapped and the previous occupant returned. Bitmaps go
// only into memory DCs; the painter is ended first because the image it draws on changes.
// Reselecting the current object returns it with no count change. selected counts DCs holding the
// object, and DeleteObject reads it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!dc || !object) return nullptr;
  HGDIOBJ old = nullptr;
  switch (object->kind) {
  case PlatformGdi::PEN: old = dc->pen; dc->pen = object; break;
  case PlatformGdi::BRUSH: old = dc->brush; dc->brush = object; break;
  case PlatformGdi::FONT: old = dc->font; dc->font = object; break;
  case PlatformGdi::BITMAP:
    if (dc->kind != PlatformDc::MEMORY) return nullptr;
    EndPainter(dc);
    old = dc->bitmap;
    dc->bitmap = object;
    dc->image = &object->image;
    break;
  }
  if (old == object) return old;
  ++object->selected;
  if (old && old->selected > 0) --old->selected;
  return old;
}

// Refuses stock objects: the stock table, system colour brushes, control fonts and the memory DCs'
// default bitmaps. Also refuses any object still selected into a DC, and returns FALSE without
// freeing in both cases.
BOOL DeleteObject(HGDIOBJ object) {
  if (!object || object->stock || object->selected > 0) return FALSE;
  delete object;
  return TRUE;
}

// With null info, returns the size the caller must supply. With a buffer shorter than that,
// returns 0. Pens and brushes return 0. Bitmaps report 32 bits per pixel with width * 4 bytes per
// row.
int GetObject(HGDIOBJ object, int size, void *info) {
  if (!object) return 0;
  if (object->kind == PlatformGdi::BITMAP) {
    if (!info) return (int)sizeof(BITMAP);
    if (size < (int)sizeof(BITMAP)) return 0;
    BITMAP *b = (BITMAP *)info;
    *b = BITMAP{0, object->image.width(), object->image.height(), object->image.width() * 4, 1, 32, nullptr};
    return (int)sizeof(BITMAP);
  }
  if (object->kind == PlatformGdi::FONT) {
    if (!info) return (int)sizeof(LOGFONT);
    if (size < (int)sizeof(LOGFONT)) return 0;
    *(LOGFONT *)info = object->logfont;
    return (int)sizeof(LOGFONT);
  }
  return 0;
}

// Each setter below returns the previous value. A null DC returns CLR_INVALID for colours and 0
// for the others.
COLORREF SetTextColor(HDC dc, COLORREF color) {
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->text_color;
  dc->text_color = color;
  return old;
}
COLORREF GetTextColor(HDC dc) { return dc ? dc->text_color : CLR_INVALID; }
COLORREF SetBkColor(HDC dc, COLORREF color) {
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->bk_color;
  dc->bk_color = color;
  return old;
}
COLORREF GetBkColor(HDC dc) { return dc ? dc->bk_color : CLR_INVALID; }
int SetBkMode(HDC dc, int mode) {
  if (!dc) return 0;
  int old = dc->bk_mode;
  dc->bk_mode = mode;
  return old;
}
int SetROP2(HDC dc, int mode) {
  if (!dc) return 0;
  int old = dc->rop2;
  dc->rop2 = mode;
  return old;
}
UINT SetTextAlign(HDC dc, UINT align) {
  if (!dc) return 0;
  UINT old = dc->align;
  dc->align = align;
  return old;
}
COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->dc_brush;
  dc->dc_brush = color;
  return old;
}
COLORREF SetDCPenColor(HDC dc, COLORREF color) {
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->dc_pen;
  dc->dc_pen = color;
  return old;
}

// Only moves the current position. LineTo and TextOut with TA_UPDATECP start from it.
BOOL MoveToEx(HDC dc, int x, int y, POINT *previous) {
  if (!dc) return FALSE;
  if (previous) *previous = dc->pos;
  dc->pos = POINT{x, y};
  return TRUE;
}

// Because Line leaves out the end point, a chain of LineTo calls plots each shared corner once, so
// an XOR path drawn twice clears completely.
BOOL LineTo(HDC dc, int x, int y) {
  ON_GUI_FOR_WINDOW(dc, BOOL, LineTo(dc, x, y))
  if (!dc) return FALSE;
  Line(dc, dc->pos.x, dc->pos.y, x, y);
  dc->pos = POINT{x, y};
  return TRUE;
}

// Each segment is a separate Line, so dashed patterns restart at every vertex. The current
// position is not touched.
BOOL Polyline(HDC dc, const POINT *points, int count) {
  ON_GUI_FOR_WINDOW(dc, BOOL, Polyline(dc, points, count))
  if (!dc || !points || count < 2) return FALSE;
  for (int i = 1; i < count; ++i) Line(dc, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
  return TRUE;
}

// Runs through LineTo, so it starts at the current position, and that position ends on the last
// point.
BOOL PolylineTo(HDC dc, const POINT *points, DWORD count) {
  if (!dc || !points) return FALSE;
  for (DWORD i = 0; i < count; ++i) LineTo(dc, points[i].x, points[i].y);
  return TRUE;
}

// The painter fills with its pen off. The outline is then drawn edge by edge through Line, closing
// from the last point back to the first, so thin pens take the pixel path with its mix mode.
BOOL Polygon(HDC dc, const POINT *points, int count) {
  ON_GUI_FOR_WINDOW(dc, BOOL, Polygon(dc, points, count))
  if (!dc || !points || count < 2) return FALSE;
  QPainter *p = DcPainter(dc);
  if (!p) return FALSE;
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
  p->setPen(Qt::NoPen);
  p->setBrush(ToQBrush(dc, dc->brush));
  p->drawPolygon(poly);
  for (int i = 0; i < count; ++i) {
    const POINT &a = points[i], &b = points[(i + 1) % count];
    Line(dc, a.x, a.y, b.x, b.y);
  }
  return TRUE;
}

// right and bottom are exclusive. With a pen, the fill is inset by one pixel so it does not cover
// the border. Example (0,0,10,6) with a pen: the fill covers x 1..8 and y 1..4, and the border
// runs along x = 0 and 9 and y = 0 and 5.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  ON_GUI_FOR_WINDOW(dc, BOOL, Rectangle(dc, left, top, right, bottom))
  if (!dc) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  bool pen = dc->pen && dc->pen->pen_style != PS_NULL;
  int inset = pen ? 1 : 0;
  // The fill is skipped when the inset interior has no area, so a rectangle 2 pixels wide with a
  // pen is border only.
  if (dc->brush && !dc->brush->null_brush && right - left > 2 * inset && bottom - top > 2 * inset) {
    QPainter *p = DcPainter(dc);
    if (p) {
      p->setCompositionMode(RopMode(dc->rop2));
      p->fillRect(QRect(left + inset, top + inset, right - left - 2 * inset, bottom - top - 2 * inset),
                  ToQBrush(dc, dc->brush));
      p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
  }
  if (pen) {
    int r = right - 1, b = bottom - 1;
    Line(dc, left, top, r, top);
    Line(dc, r, top, r, b);
    Line(dc, r, b, left, b);
    Line(dc, left, b, left, top);
  }
  return TRUE;
}

// The bounding box is passed with width and height one less than the span from left to right and
// top to bottom. The mix mode is not applied.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  ON_GUI_FOR_WINDOW(dc, BOOL, Ellipse(dc, left, top, right, bottom))
  QPainter *p = DcPainter(dc);
  if (!p) return FALSE;
  if (dc->pen && dc->pen->pen_style != PS_NULL) p->setPen(QPen(ToQColor(PenColor(dc)), std::max(1, dc->pen->pen_width)));
  else p->setPen(Qt::NoPen);
  p->setBrush(ToQBrush(dc, dc->brush));
  p->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
  return TRUE;
}

int FillRect(HDC dc, const RECT *rect, HBRUSH brush) {
  ON_GUI_FOR_WINDOW(dc, int, FillRect(dc, rect, brush))
  if (!dc || !rect || !brush) return 0;
  // A system colour index + 1 may stand for a brush.
  if ((uintptr_t)brush <= 64) brush = GetSysColorBrush((int)(uintptr_t)brush - 1);
  if (brush->null_brush) return 1;
  QPainter *p = DcPainter(dc);
  if (!p) return 0;
  // Fills with the brush alone; the DC's mix mode and the current pen play no part.
  p->fillRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top), ToQBrush(dc, brush));
  return 1;
}

// Four one-pixel strips along the inside of the rectangle, right and bottom exclusive, painted
// with the brush rather than the pen.
int FrameRect(HDC dc, const RECT *rect, HBRUSH brush) {
  ON_GUI_FOR_WINDOW(dc, int, FrameRect(dc, rect, brush))
  if (!dc || !rect || !brush) return 0;
  QPainter *p = DcPainter(dc);
  if (!p) return 0;
  QBrush b = ToQBrush(dc, brush);
  int l = rect->left, t = rect->top, r = rect->right, bt = rect->bottom;
  p->fillRect(QRect(l, t, r - l, 1), b);
  p->fillRect(QRect(l, bt - 1, r - l, 1), b);
  p->fillRect(QRect(l, t, 1, bt - t), b);
  p->fillRect(QRect(r - 1, t, 1, bt - t), b);
  return 1;
}

BOOL InvertRect(HDC dc, const RECT *rect) {
  if (!dc || !rect) return FALSE;
  return PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

// DSTINVERT inverts by painting white in NotDestination mode. PATCOPY and any code not listed fill
// with the selected brush.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  ON_GUI_FOR_WINDOW(dc, BOOL, PatBlt(dc, x, y, width, height, rop))
  QPainter *p = DcPainter(dc);
  if (!p) return FALSE;
  QRect r(x, y, width, height);
  switch (rop) {
  case BLACKNESS: p->fillRect(r, Qt::black); break;
  case WHITENESS: p->fillRect(r, Qt::white); break;
  case DSTINVERT:
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    p->fillRect(r, Qt::white);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    break;
  default: p->fillRect(r, ToQBrush(dc, dc->brush)); break;
  }
  return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  ON_GUI_FOR_WINDOW(dc, COLORREF, SetPixel(dc, x, y, color))
  if (!dc) return CLR_INVALID;
  // On an image, the pixel is written directly after the painter is ended, so it lands after the
  // earlier drawing. A point outside the image returns CLR_INVALID.
  if (dc->image) {
    EndPainter(dc);
    if (x < 0 || y < 0 || x >= dc->image->width() || y >= dc->image->height()) return CLR_INVALID;
    dc->image->setPixel(x, y, ToQColor(color).rgb());
    return color;
  }
  QPainter *p = DcPainter(dc);
  if (!p) return CLR_INVALID;
  p->fillRect(QRect(x, y, 1, 1), ToQColor(color));
  return color;
}

// Reads only image DCs. Ending the painter first makes pending drawing visible in the pixels read.
COLORREF GetPixel(HDC dc, int x, int y) {
  ON_GUI_FOR_WINDOW(dc, COLORREF, GetPixel(dc, x, y))
  if (!dc || !dc->image) return CLR_INVALID;
  EndPainter(dc);
  if (x < 0 || y < 0 || x >= dc->image->width() || y >= dc->image->height()) return CLR_INVALID;
  return FromPixel(dc->image->pixel(x, y));
}

// Laid-out texts of TextOut. Laying a text out (font resolution, metrics,
// shaping) costs many times more than drawing its glyphs, and a plot writes
// the same few letters thousands of times in one paint. So the glyph runs and
// metrics of a text are kept per font and resolution and drawn again at each
// position: through the same glyph cache at the same fixed-point positions as
// a fresh layout's, or, on RGB32 images, by blending the glyphs' coverage
// into the pixels in the painter's own integer steps. The coverage is kept
// only when that blend matched the painter's on a test background (glyphs
// that overlap one another, for example, are left to the painter), so the
// pixels are the same either way.
struct PlatformTextCache {
  // One kept layout. laid marks that layout was tried; width, ascent and height are whole pixels
  // as Measure gives them.
  struct Text {
    bool laid = false;
    int width = 0, ascent = 0, height = 0;
    QList<QGlyphRun> runs; // glyph positions about the baseline origin
    // The glyphs' coverage (0 to 255 a pixel) as the painter blends them, its
    // top-left corner about the baseline origin; empty when the painter's
    // blending could not be reproduced (the glyph runs are drawn then).
    std::vector<uchar> coverage;
    // The coverage rectangle, about the baseline origin; it is set only together with coverage.
    QRect box;
  };
  // The DPI the kept layouts were made for. TextCache drops them all when a device of another DPI
  // asks.
  int dpi_x = 0, dpi_y = 0;
  // KeepsLayout admits only characters up to 0xff, so a one-character text always indexes inside
  // the array.
  std::array<Text, 256> letters;                 // texts of one character, by its code
  std::unordered_map<std::wstring, Text> texts; // longer texts
  QPen pen;                                     // the last text colour, set without a new pen each time
};

namespace {

// Read with relaxed ordering on each TextOut. A change takes effect on later calls and never
// discards layouts already kept.
std::atomic<bool> g_text_layout_cache{true};

// Longer texts kept per font; a font drawing more distinct texts starts afresh.
constexpr size_t kCachedTexts = 4096;

// Texts whose layout is kept: short runs of printable Latin-1 characters
// (no tabs or line breaks, no right-to-left script) in a font without lines
// drawn through or under it, on an image, drawn on the GUI thread (the font
// engines the runs hold belong to it).
bool KeepsLayout(HDC dc, const QFont &f, LPCTSTR text, int length) {
  if (!g_text_layout_cache.load(std::memory_order_relaxed) || !dc->image || length <= 0 || length > 64) return false;
  if (f.underline() || f.strikeOut() || f.overline() || !OnGuiThread()) return false;
  for (int i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    if (c < 0x20 || (c > 0x7e && c < 0xa0) || c > 0xff) return false;
  }
  return true;
}

// Metrics of a text as TextOut places it: width, ascent and height in whole pixels.
void Measure(const QFont &f, QPaintDevice *device, const QString &s, PlatformTextCache::Text *t) {
  // Metrics are taken for the target device, so the same font can measure differently on images
  // and printer pages.
  QFontMetrics fm(f, device);
  t->width = fm.horizontalAdvance(s);
  t->ascent = fm.ascent();
  t->height = fm.height();
}

// One cache per font object, shared through a shared_ptr on the font and made on first use. Fonts
// without a selection share the stock system font's cache.
PlatformTextCache &TextCache(HDC dc, QPaintDevice *device) {
  PlatformGdi *font = dc->font ? dc->font : static_cast<HFONT>(Stock(SYSTEM_FONT));
  if (!font->text_cache) font->text_cache = std::make_shared<PlatformTextCache>();
  PlatformTextCache &cache = *font->text_cache;
  if (cache.dpi_x != device->logicalDpiX() || cache.dpi_y != device->logicalDpiY()) {
    cache.letters.fill(PlatformTextCache::Text{});
    cache.texts.clear();
    cache.dpi_x = device->logicalDpiX();
    cache.dpi_y = device->logicalDpiY();
  }
  return cache;
}

// The painter's blend of a glyph pixel on 32-bit images: the colour scaled
// by the coverage, over the pixel scaled by the rest (premultiplied source
// over), computed in the same integer steps.
inline QRgb ScaleBytes(QRgb x, uint a) {
  // Spreads the four 8-bit channels into 16-bit lanes of one 64-bit word so all four are scaled at
  // once. The add-and-shift divides by 255 with rounding. Example: channel 200 with a = 128 gives
  // 25600, plus 100, plus 128, shifted right by 8, which is 100.
  quint64 t = ((quint64)x | ((quint64)x << 24)) & 0x00ff00ff00ff00ffull;
  t *= a;
  t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
  t &= 0x00ff00ff00ff00ffull;
  return (QRgb)t | (QRgb)(t >> 24);
}
// Coverage 0 leaves the pixel and 255 writes the colour. For an opaque colour, the scaled source's
// alpha equals the coverage, so the destination is weighted by 255 minus it. Example: black at
// coverage 128 over white gives s = 0x80000000 plus 0x7F7F7F7F, which is 0xFF7F7F7F.
inline void BlendGlyphPixel(QRgb *d, QRgb color, uint coverage) {
  if (coverage == 255) {
    *d = color;
  } else if (coverage) {
    const QRgb s = ScaleBytes(color, coverage);
    *d = s + ScaleBytes(*d, qAlpha(~s));
  }
}

// Blends a kept text's coverage in `color` onto an RGB32 image with its
// baseline origin at (x, y), inside `clip`.
void BlitCoverage(QImage *img, const PlatformTextCache::Text &t, int x, int y, QRgb color, const QRect &clip) {
  // at is the text's box placed on the image, and r is its visible part within clip and image.
  const QRect at = t.box.translated(x, y);
  const QRect r = at.intersected(clip).intersected(img->rect());
  if (r.isEmpty()) return;
  uchar *bits = img->bits();
  const qsizetype stride = img->bytesPerLine();
  for (int row = r.top(); row <= r.bottom(); ++row) {
    QRgb *line = reinterpret_cast<QRgb *>(bits + row * stride);
    // The row pointer is offset by -at.left() so it can be indexed by image column directly.
    const uchar *cov = t.coverage.data() + (size_t)(row - at.top()) * t.box.width() - at.left();
    for (int col = r.left(); col <= r.right(); ++col) BlendGlyphPixel(line + col, color, cov[col]);
  }
}

// Draws a text's glyph runs with its baseline origin at `origin` on a new
// image of `background` with the painter.
QImage PaintedRuns(const QImage &background, const PlatformTextCache::Text &t, QPoint origin, QRgb color) {
  // Works on a copy, so the background can be reused for both test colours.
  QImage img = background.copy();
  QPainter q(&img);
  q.setPen(QColor::fromRgb(color));
  for (const QGlyphRun &run : t.runs) q.drawGlyphRun(origin, run);
  q.end();
  return img;
}

// Reads the coverage of a text's glyphs from the painter (white on black),
// then checks the blend above against the painter's on a background of many
// colours in two text colours; keeps the coverage only when every pixel agrees.
void KeepCoverage(PlatformTextCache::Text *t) {
  // The padding of a line height plus 4 on every side leaves room for glyph parts beyond the
  // advance width or the ascent.
  const int pad = t->height + 4;
  const QSize size(t->width + 2 * pad, t->height + 2 * pad);
  const QPoint origin(pad, pad + t->ascent);
  QImage black(size, QImage::Format_RGB32);
  black.fill(0xff000000u);
  const QImage white = PaintedRuns(black, *t, origin, 0xffffffffu);
  QRect box;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      const QRgb c = white.pixel(x, y);
      // Subpixel antialiasing gives each channel its own coverage. One coverage byte cannot hold
      // that, so such fonts keep only their glyph runs.
      if (qRed(c) != qGreen(c) || qRed(c) != qBlue(c)) return; // not one coverage for all three colours
      if (qRed(c)) box |= QRect(x, y, 1, 1);
    }
  if (box.isEmpty()) return;
  std::vector<uchar> coverage((size_t)box.width() * box.height());
  for (int y = 0; y < box.height(); ++y)
    for (int x = 0; x < box.width(); ++x)
      coverage[(size_t)y * box.width() + x] = (uchar)qRed(white.pixel(box.left() + x, box.top() + y));
  PlatformTextCache::Text kept = *t;
  kept.coverage = std::move(coverage);
  // Stored relative to the baseline origin, the same reference TextOut passes to BlitCoverage.
  kept.box = box.translated(-origin);
  QImage background(size, QImage::Format_RGB32);
  // A fixed seed, so the test background and the keep-or-drop decision repeat from run to run.
  quint32 seed = 0x9e3779b9u;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      background.setPixel(x, y, 0xff000000u | (seed >> 8));
    }
  for (QRgb color : {0xffc81e1eu, 0xff1a5acfu}) {
    const QImage painted = PaintedRuns(background, *t, origin, color);
    QImage blended = background.copy();
    BlitCoverage(&blended, kept, origin.x(), origin.y(), color, blended.rect());
    // A single differing pixel leaves coverage empty, and TextOut then draws the glyph runs
    // through the painter.
    if (blended != painted) return;
  }
  t->coverage = std::move(kept.coverage);
  t->box = kept.box;
}

// The kept layout of a text in the DC's font, laid out on first use.
PlatformTextCache::Text &CachedText(PlatformTextCache &cache, LPCTSTR text, int length) {
  // The map is cleared before inserting once it holds kCachedTexts entries, so the reference
  // returned stays valid until the next call. Insertion into an unordered_map keeps references to
  // other entries valid.
  if (length == 1) return cache.letters[(size_t)text[0]];
  if (cache.texts.size() >= kCachedTexts) cache.texts.clear();
  return cache.texts[std::wstring(text, (size_t)length)];
}

// Lays a text out with the painter into its kept slot.
void LayOut(PlatformTextCache::Text &t, QPainter *p, const QFont &f, LPCTSTR text, int length) {
  // laid is set first, so a text whose line comes out invalid is not laid out again. It then draws
  // with its measured metrics and no glyph runs.
  t.laid = true;
  const QString s = QString::fromWCharArray(text, length);
  QPaintDevice *device = p->device();
  p->setFont(f);
  Measure(f, device, s, &t);
  // The layout of the painter's own font, resolved for the device as drawText resolves it.
  QTextLayout layout(s, p->font(), device);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(p->layoutDirection());
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return;
  // Shifts the glyph positions so the baseline start sits at (0,0). TextOut then draws the runs at
  // its own baseline point.
  const QPointF origin(line.x(), line.y() + line.ascent());
  t.runs = line.glyphRuns();
  for (QGlyphRun &run : t.runs) {
    QList<QPointF> at = run.positions();
    for (QPointF &q : at) q -= origin;
    run.setPositions(at);
  }
  KeepCoverage(&t);
}

// Fills a rectangle of an RGB32 image with an opaque colour, inside `clip`.
void FillPixels(QImage *img, const QRect &r, QRgb color, const QRect &clip) {
  // Writes whole opaque rows within clip and image, for opaque text backgrounds on the direct
  // path.
  const QRect in = r.intersected(clip).intersected(img->rect());
  if (in.isEmpty()) return;
  for (int row = in.top(); row <= in.bottom(); ++row) {
    QRgb *line = reinterpret_cast<QRgb *>(img->scanLine(row));
    std::fill(line + in.left(), line + in.right() + 1, color);
  }
}

} // namespace

void SetTextLayoutCache(bool on) { g_text_layout_cache.store(on); }

// A text is either laid out once and kept (short Latin-1 texts on an image on the GUI thread), or
// measured and drawn with drawText each time. Both paths place the box by the alignment flags.
// Example: TA_CENTER at x = 100 with width 40 gives left 80; TA_BASELINE at y = 50 with ascent 12
// gives top 38.
BOOL TextOut(HDC dc, int x, int y, LPCTSTR text, int length) {
  ON_GUI_FOR_WINDOW(dc, BOOL, TextOut(dc, x, y, text, length))
  if (!dc || !text) return FALSE;
  if (length < 0) length = (int)wcslen(text);
  const QFont &f = DcFont(dc);
  PlatformTextCache *cache = KeepsLayout(dc, f, text, length) ? &TextCache(dc, dc->image) : nullptr;
  PlatformTextCache::Text fresh;
  QString s;
  if (cache) {
    // On the kept path no painter is begun yet; a text already laid out with coverage may never
    // need one.
    if (dc->image->isNull()) return FALSE;
  } else {
    QPainter *p = DcPainter(dc);
    if (!p) return FALSE;
    s = QString::fromWCharArray(text, length);
    p->setFont(f);
    Measure(f, p->device(), s, &fresh);
  }
  PlatformTextCache::Text &t = cache ? CachedText(*cache, text, length) : fresh;
  if (cache && !t.laid) {
    QPainter *p = DcPainter(dc);
    if (!p) return FALSE;
    LayOut(t, p, f, text, length);
  }
  if (dc->align & TA_UPDATECP) {
    x = dc->pos.x;
    y = dc->pos.y;
  }
  int left = x;
  // TA_CENTER shares bits with TA_RIGHT, so it is tested by equality first. TA_BASELINE and
  // TA_BOTTOM overlap the same way.
  if ((dc->align & TA_CENTER) == TA_CENTER) left = x - t.width / 2;
  else if (dc->align & TA_RIGHT) left = x - t.width;
  int top = y;
  if ((dc->align & TA_BASELINE) == TA_BASELINE) top = y - t.ascent;
  else if (dc->align & TA_BOTTOM) top = y - t.height;
  const QRect back(left, top, t.width, t.height);
  // Only RGB32 images take the direct blend, because the coverage test matched the painter on that
  // format alone.
  if (cache && !t.coverage.empty() && dc->image->format() == QImage::Format_RGB32) {
    // The pixels are written directly, blended as the painter blends glyphs.
    EndPainter(dc);
    const QRect clip = dc->clipped ? dc->clip : dc->image->rect();
    if (dc->bk_mode == OPAQUE) FillPixels(dc->image, back, ToQColor(dc->bk_color).rgb(), clip);
    BlitCoverage(dc->image, t, left, top + t.ascent, ToQColor(dc->text_color).rgb(), clip);
  } else {
    QPainter *p = DcPainter(dc);
    if (!p) return FALSE;
    if (dc->bk_mode == OPAQUE) p->fillRect(back, ToQColor(dc->bk_color));
    if (cache) {
      const QColor color = ToQColor(dc->text_color);
      // A new QPen is built only when the text colour changes, not on every call.
      if (cache->pen.color() != color) cache->pen = QPen(color);
      p->setPen(cache->pen);
      const QPointF baseline(left, top + t.ascent);
      for (const QGlyphRun &run : t.runs) p->drawGlyphRun(baseline, run);
    } else {
      p->setPen(ToQColor(dc->text_color));
      p->drawText(left, top + t.ascent, s);
    }
  }
  // With TA_UPDATECP, the current position advances to the far edge of the text: the right edge,
  // or the left edge under TA_RIGHT.
  if (dc->align & TA_UPDATECP) dc->pos.x = (dc->align & TA_RIGHT) ? left : left + t.width;
  return TRUE;
}

// The bounding box comes from QFontMetrics of the font alone, without the device. DT_CALCRECT only
// sets right and bottom and returns the height without drawing. Multi-line text is always
// top-aligned, and an opaque background fills the bounding box, not the whole rectangle.
int DrawText(HDC dc, LPCTSTR text, int length, RECT *rect, UINT format) {
  ON_GUI_FOR_WINDOW(dc, int, DrawText(dc, text, length, rect, format))
  if (!dc || !text || !rect) return 0;
  QString s = QString::fromWCharArray(text, length < 0 ? (int)wcslen(text) : length);
  QFont f = DcFont(dc);
  QPainter *p = DcPainter(dc);
  QFontMetrics fm(f);
  int flags = 0;
  flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  if (format & DT_SINGLELINE)
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  else
    flags |= Qt::AlignTop;
  if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
  QRect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  QRect bound = fm.boundingRect(r, flags, s);
  if (format & DT_CALCRECT) {
    rect->right = rect->left + bound.width();
    rect->bottom = rect->top + bound.height();
    return bound.height();
  }
  if (!p) return 0;
  p->setFont(f);
  if (dc->bk_mode == OPAQUE) p->fillRect(bound, ToQColor(dc->bk_color));
  p->setPen(ToQColor(dc->text_color));
  p->drawText(r, flags, s);
  return bound.height();
}

// Everything is taken from the DC's font as QFontMetrics reports it. tmWeight is only FW_BOLD or
// FW_NORMAL, and widths are at least 1.
BOOL GetTextMetrics(HDC dc, TEXTMETRIC *metrics) {
  if (!dc || !metrics) return FALSE;
  QFont f = DcFont(dc);
  QFontMetrics fm(f);
  metrics->tmHeight = fm.height();
  metrics->tmAscent = fm.ascent();
  metrics->tmDescent = fm.descent();
  metrics->tmInternalLeading = std::max(0, fm.height() - f.pixelSize());
  metrics->tmExternalLeading = std::max(0, fm.leading());
  metrics->tmAveCharWidth = std::max(1, fm.averageCharWidth());
  metrics->tmMaxCharWidth = std::max(1, fm.maxWidth());
  metrics->tmWeight = f.bold() ? FW_BOLD : FW_NORMAL;
  return TRUE;
}

// Measured with the font alone, without a device. cy is the line height whatever the text.
BOOL GetTextExtentPoint32(HDC dc, LPCTSTR text, int length, SIZE *size) {
  if (!dc || !text || !size) return FALSE;
  QFontMetrics fm(DcFont(dc));
  QString s = QString::fromWCharArray(text, length < 0 ? (int)wcslen(text) : length);
  size->cx = fm.horizontalAdvance(s);
  size->cy = fm.height();
  return TRUE;
}

// Runs on the GUI thread when either DC is a window DC. Pattern-only codes go to PatBlt and ignore
// the source. The source's painter is ended so its drawing is in the pixels read.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop) {
  ON_GUI_FOR_WINDOW(dest, BOOL, StretchBlt(dest, x, y, width, height, source, sx, sy, sw, sh, rop))
  ON_GUI_FOR_WINDOW(source, BOOL, StretchBlt(dest, x, y, width, height, source, sx, sy, sw, sh, rop))
  if (!dest) return FALSE;
  if (rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT || rop == PATCOPY) return PatBlt(dest, x, y, width, height, rop);
  if (!source || !source->image) return FALSE;
  EndPainter(source);
  QPainter *p = DcPainter(dest);
  if (!p) return FALSE;
  p->setCompositionMode(BltMode(rop));
  // When source and destination share an image, or the size changes, the source area is copied
  // first; drawImage then reads from a snapshot rather than from pixels being overwritten, and
  // scales it into the target rectangle.
  if (source->image != dest->image && sw == width && sh == height) {
    // An unstretched copy from another surface draws straight from it.
    p->drawImage(QPoint(x, y), *source->image, QRect(sx, sy, sw, sh));
  } else {
    QImage src = source->image->copy(sx, sy, sw, sh);
    p->drawImage(QRect(x, y, width, height), src);
  }
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

// Image DCs report a fixed 96 DPI. HORZSIZE and VERTSIZE are in millimetres, truncated. Example:
// 960 pixels gives 960 * 254 / 960 = 254.
int GetDeviceCaps(HDC dc, int index) {
  if (!dc) return 0;
  if (dc->kind == PlatformDc::PRINTER && dc->device) {
    extern int PrinterDeviceCaps(HDC dc, int index);
    return PrinterDeviceCaps(dc, index);
  }
  QImage *img = dc->image;
  int dpi = 96;
  switch (index) {
  case HORZRES: return img ? img->width() : 0;
  case VERTRES: return img ? img->height() : 0;
  case HORZSIZE: return img ? img->width() * 254 / (dpi * 10) : 0;
  case VERTSIZE: return img ? img->height() * 254 / (dpi * 10) : 0;
  case BITSPIXEL: return 32;
  case LOGPIXELSX:
  case LOGPIXELSY: return dpi;
  default: return 0;
  }
}

// Each call narrows the clip to its intersection with the existing one, and always returns 2. A
// live painter gets the new clip at once; otherwise DcPainter applies it when it begins.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (!dc) return 0;
  QRect r(left, top, right - left, bottom - top);
  dc->clip = dc->clipped ? dc->clip.intersected(r) : r;
  dc->clipped = true;
  if (dc->painter) dc->painter->setClipRect(dc->clip);
  return 2;
}

// The region argument is ignored; every call removes clipping entirely.
int SelectClipRgn(HDC dc, void *) {
  if (!dc) return 0;
  dc->clipped = false;
  if (dc->painter) dc->painter->setClipping(false);
  return 1;
}

BOOL GdiFlush(void) { return TRUE; }

// Custom windows save their canvas, which is what the program drew. Other windows save their frame
// widget's rendering. The path goes through PlatformNativePath.
BOOL PlatformSaveWindowPng(HWND hwnd, LPCTSTR path) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w || !path) return FALSE;
    QImage img;
    if (w->kind == K_CUSTOM) img = w->canvas;
    else if (w->frame) img = w->frame->grab().toImage();
    if (img.isNull()) return FALSE;
    return img.save(QString::fromStdString(PlatformNativePath(path)), "PNG") ? TRUE : FALSE;
  });
}

BOOL PlatformSaveWindowFramePng(HWND hwnd, LPCTSTR path) {
  return OnGui<BOOL>([&]() -> BOOL {
    PlatformWindow *w = Win(hwnd);
    if (!w || !path || !w->frame) return FALSE;
    QImage img = w->frame->grab().toImage();
    if (img.isNull()) return FALSE;
    return img.save(QString::fromStdString(PlatformNativePath(path)), "PNG") ? TRUE : FALSE;
  });
}

// Runs on the calling thread. Ending the painter first puts pending drawing into the image before
// it is written.
BOOL PlatformSaveDcPng(HDC dc, LPCTSTR path) {
  if (!dc || !dc->image || !path) return FALSE;
  EndPainter(dc);
  return dc->image->save(QString::fromStdString(PlatformNativePath(path)), "PNG") ? TRUE : FALSE;
}

// Reads the canvas of any window kind, not its widget. Coordinates outside the canvas return
// CLR_INVALID.
COLORREF PlatformWindowPixel(HWND hwnd, int x, int y) {
  return OnGui<COLORREF>([&]() -> COLORREF {
    PlatformWindow *w = Win(hwnd);
    if (!w || x < 0 || y < 0 || x >= w->canvas.width() || y >= w->canvas.height()) return CLR_INVALID;
    return FromPixel(w->canvas.pixel(x, y));
  });
}
