/*
 * Keeps decoded images by name and hands out pointers to records the table owns. GetImage answers
 * from the table, else takes a finished prefetch, else loads through the file fetcher or the
 * module's resources; the file, resource and prefetch routes all end in DecodeImage. Prefetch
 * threads work on copies and pass their result back through a future, so the maps are touched only
 * by the table's callers. An empty pixel vector marks a record whose pixels were given back and
 * must be decoded again.
 */
#include "ui/ImageTable.h"

#include <system_error>
#include <utility>

#include "platform/pixels.h"
#include "ui/StbImage.h"

void CImageTable::SetLayered(bool layered) {
  layered_ = layered;
  // Marks are only added here; turning layering off leaves hasAlpha as it stands on loaded images.
  if (layered_) {
    for (auto& entry : images_) entry.second->hasAlpha = true;
  }
}

// Never loads, and may answer a record whose pixels have been given back.
const TImageInfo* CImageTable::FindImage(const CDuiString& name) const {
  auto it = images_.find(name.str());
  return it == images_.end() ? nullptr : it->second.get();
}

const TImageInfo* CImageTable::GetImage(const CDuiString& name, const CDuiString& resType, DWORD mask) {
  if (name.IsEmpty()) return nullptr;
  auto known = images_.find(name.str());
  // The name alone decides a hit; resType and mask matter only when the image is first loaded.
  if (known != images_.end() && !known->second->pixels.empty()) return known->second.get();
  // Unknown, or known with its pixels given back: decoded as it was first.
  const bool again = known != images_.end();
  std::unique_ptr<TImageInfo> image = again ? nullptr : TakePrefetched(name, resType, mask);
  // A repeated decode uses the record's own type and mask, not the caller's, so the image comes
  // back as it was.
  if (!image)
    image = again ? Load(name, known->second->resType, known->second->mask) : Load(name, resType, mask);
  if (!image) {
    if (again) images_.erase(known);
    return nullptr;
  }
  image->decoded = true;
  if (layered_) image->hasAlpha = true;
  const TImageInfo* result = image.get();
  // Replacing the record destroys the old one, so pointers to it from before a reload must not be
  // kept. The result pointer stays good because only ownership moves, not the object.
  images_.insert_or_assign(name.str(), std::move(image));
  return result;
}

void CImageTable::Prefetch(const CDuiString& name, DWORD mask) {
  if (name.IsEmpty() || !fetcher_ || images_.count(name.str()) || pending_.count(name.str())) return;
  // The lambda copies the fetcher, name and mask, so the thread never reads the table itself.
  auto decode = [fetcher = fetcher_, name, mask]() -> std::unique_ptr<TImageInfo> {
    std::vector<unsigned char> bytes;
    if (!fetcher(name, bytes) || bytes.empty()) return nullptr;
    return DecodeImage(bytes.data(), bytes.size(), mask);
  };
  try {
    // The async policy forces a real thread; a deferred task would not start decoding until get()
    // is called.
    pending_[name.str()] = Pending{mask, std::async(std::launch::async, std::move(decode))};
  } catch (const std::system_error&) {
    // No thread to be had: the image is decoded when drawn, as without.
  }
}

std::unique_ptr<TImageInfo> CImageTable::TakePrefetched(const CDuiString& name, const CDuiString& resType,
                                                        DWORD mask) {
  auto it = pending_.find(name.str());
  if (it == pending_.end()) return nullptr;
  Pending pending = std::move(it->second);
  // Taken out whether or not the result fits, so a prefetch is used at most once.
  pending_.erase(it);
  // Blocks until the thread is done, and rethrows an exception thrown there.
  std::unique_ptr<TImageInfo> image = pending.image.get();
  return resType.IsEmpty() && pending.mask == mask ? std::move(image) : nullptr;
}

void CImageTable::ReleaseDecodedPixels() {
  for (auto& entry : images_) {
    // Swapping with an empty vector frees the memory, which clear() would not; size, type and mask
    // stay for the reload.
    if (entry.second->decoded) std::vector<std::uint32_t>().swap(entry.second->pixels);
  }
}

bool CImageTable::AddImage(const CDuiString& name, std::vector<std::uint32_t> pixels, int width, int height,
                           bool alpha) {
  if (name.IsEmpty() || FindImage(name)) return false;
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (pixels.size() < count) return false;
  // Surplus pixels are cut off, so the vector holds exactly width times height.
  pixels.resize(count);
  auto image = std::make_unique<TImageInfo>();
  image->pixels = std::move(pixels);
  image->width = width;
  image->height = height;
  image->hasAlpha = alpha || layered_;
  // The decoded flag stays false, which keeps ReleaseDecodedPixels from dropping pixels that could
  // not be decoded again.
  images_.emplace(name.str(), std::move(image));
  return true;
}

std::unique_ptr<TImageInfo> CImageTable::Load(const CDuiString& name, const CDuiString& resType, DWORD mask) const {
  std::unique_ptr<TImageInfo> image;
  if (!resType.IsEmpty()) {
    // A resource image is named by its decimal id.
    const WStringView digits = name.view();
    if (digits.empty() || digits[0] < _T('0') || digits[0] > _T('9')) return nullptr;
    std::uint32_t id = 0;
    // Stopping once id passes 0xffff keeps it at 655359 or less, so it cannot overflow. Reading
    // ends at the first non-digit: "12ab" gives 12.
    for (std::size_t i = 0; i < digits.size() && digits[i] >= _T('0') && digits[i] <= _T('9') && id <= 0xffff; ++i) {
      id = id * 10 + static_cast<std::uint32_t>(digits[i] - _T('0'));
    }
    if (id == 0 || id > 0xffff) return nullptr;
    HRSRC resource = FindResourceW(resourceModule_, MAKEINTRESOURCEW(id), resType.GetData());
    if (!resource) return nullptr;
    HGLOBAL handle = LoadResource(resourceModule_, resource);
    const DWORD size = SizeofResource(resourceModule_, resource);
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data || size == 0) return nullptr;
    image = DecodeImage(static_cast<const unsigned char*>(data), size, mask);
  } else {
    std::vector<unsigned char> bytes;
    if (!fetcher_ || !fetcher_(name, bytes) || bytes.empty()) return nullptr;
    image = DecodeImage(bytes.data(), bytes.size(), mask);
  }
  if (image) image->resType = resType;
  return image;
}

// The mask is compared with the pixel after premultiplication, the form the
// record keeps. Opaque pixels are the same either way; a mask with alpha below
// 255 can only match colours that premultiplication leaves as written.
std::unique_ptr<TImageInfo> CImageTable::DecodeImage(const unsigned char* data, std::size_t size, DWORD mask) {
  const RgbaPixels rgba = DecodeImageRgba(data, size, kMaxImageSide, kMaxImagePixels);
  if (!rgba.bytes) return nullptr;

  auto image = std::make_unique<TImageInfo>();
  image->width = rgba.width;
  image->height = rgba.height;
  image->mask = mask;
  const std::size_t count = static_cast<std::size_t>(rgba.width) * static_cast<std::size_t>(rgba.height);
  image->pixels.resize(count);
  bool alpha = false;
  const unsigned char* p = rgba.bytes.get();
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    const std::uint32_t a = p[3];
    if (a != 255) alpha = true;
    // Reorders the bytes from R, G, B, A to 0xAARRGGBB: 10 20 30 ff becomes 0xff102030.
    std::uint32_t pixel = platform::PremultiplyPixel((a << 24) | (p[0] << 16) | (p[1] << 8) | p[2]);
    // A mask of 0 changes nothing, since a pixel equal to it is already transparent.
    if (pixel == mask) {
      pixel = 0;
      alpha = true;
    }
    image->pixels[i] = pixel;
  }
  image->hasAlpha = alpha;
  return image;
}
