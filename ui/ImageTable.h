// CImageTable: the images of one window, keyed by the name an image string
// gives them (compared exactly, case-sensitively). An image is decoded the
// first time a string names it and kept until the table goes away; a hidden
// window may give the pixels of the decoded ones back meanwhile, which are
// decoded again, from the same file with the same mask, when next drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32.h"
#include "ui/DuiString.h"
#include "ui/Painter.h"

struct TImageInfo {
  std::vector<std::uint32_t> pixels;  // premultiplied 0xAARRGGBB, top row first, width pixels a row
  int width = 0;
  int height = 0;
  // Drawn blended rather than copied: some pixel is not opaque, the mask made
  // one transparent, or the window draws with per-pixel alpha.
  bool hasAlpha = false;
  CDuiString resType;  // as loaded; empty for package members, files and registered images
  DWORD mask = 0;
  bool decoded = false;  // from a file or a resource, not registered: it can be decoded again

  BitmapView View() const { return BitmapView{pixels.data(), width, height, width}; }
};

class CImageTable {
 public:
  // Fills bytes with the content of an image file named by a string: the
  // window's owner looks in the skin package, then its resource folder, then
  // at the name as a path. Answers false when there is no such file.
  using FileFetcher = std::function<bool(const CDuiString& name, std::vector<unsigned char>& bytes)>;

  // Images larger than this are refused: their bytes come from outside.
  static constexpr int kMaxImageSide = 16384;
  static constexpr std::size_t kMaxImagePixels = std::size_t{1} << 24;

  CImageTable() = default;
  CImageTable(const CImageTable&) = delete;
  CImageTable& operator=(const CImageTable&) = delete;

  void SetFileFetcher(FileFetcher fetcher) { fetcher_ = std::move(fetcher); }
  // The module whose resources "restype" images are read from; null is the
  // executable.
  void SetResourceModule(HMODULE module) { resourceModule_ = module; }
  // A window that draws with per-pixel alpha draws every image blended; turning
  // this on also marks the images already loaded.
  void SetLayered(bool layered);
  bool IsLayered() const { return layered_; }

  // The record under name, loading it on first use with this resource type and
  // mask. Null when the image cannot be had; a failure is not remembered.
  const TImageInfo* GetImage(const CDuiString& name, const CDuiString& resType = CDuiString(), DWORD mask = 0);
  const TImageInfo* FindImage(const CDuiString& name) const;
  // Starts decoding an image file that a window is about to draw on a thread
  // of its own, while the window is still being built. GetImage takes the
  // result when it asks for the same name with the same mask; otherwise the
  // image loads as if never prefetched. The fetcher is called on that thread.
  void Prefetch(const CDuiString& name, DWORD mask);
  // Registers a ready bitmap (premultiplied 0xAARRGGBB, top row first). A name
  // already in the table keeps its record and the answer is false.
  bool AddImage(const CDuiString& name, std::vector<std::uint32_t> pixels, int width, int height, bool alpha);
  void RemoveAll() {
    pending_.clear();
    images_.clear();
  }
  // Gives back the pixels of every decoded image; registered ones stay.
  void ReleaseDecodedPixels();
  std::size_t GetCount() const { return images_.size(); }

  // Decodes image file bytes into a record: premultiplied by alpha with
  // integer division, then every pixel equal to mask made fully transparent.
  static std::unique_ptr<TImageInfo> DecodeImage(const unsigned char* data, std::size_t size, DWORD mask);

 private:
  std::unique_ptr<TImageInfo> Load(const CDuiString& name, const CDuiString& resType, DWORD mask) const;

  struct Pending {
    DWORD mask = 0;
    std::future<std::unique_ptr<TImageInfo>> image;
  };
  // The prefetch of name, taken out of pending_ and waited for: the image
  // when a file was asked for with the mask it was decoded with, else null.
  std::unique_ptr<TImageInfo> TakePrefetched(const CDuiString& name, const CDuiString& resType, DWORD mask);

  std::unordered_map<WString, std::unique_ptr<TImageInfo>> images_;
  // A table going away waits for its prefetches (their futures do).
  std::unordered_map<WString, Pending> pending_;
  FileFetcher fetcher_;
  HMODULE resourceModule_ = nullptr;
  bool layered_ = false;
};
