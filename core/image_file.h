// One JPEG file of the image list.
#pragma once

#include <atomic>
#include <string>

// A field that the analysis worker writes while the window reads it: stores release,
// loads acquire, so a reader that sees analysed also sees width and height. Copying
// copies the value, so records stay copyable.
template <typename T>
class SharedField {
public:
    SharedField(T value = T()) : value_(value) {}
    SharedField(const SharedField& other) : value_(other.load()) {}
    SharedField& operator=(const SharedField& other) {
        store(other.load());
        return *this;
    }
    SharedField& operator=(T value) {
        store(value);
        return *this;
    }
    operator T() const { return load(); }
    T load() const { return value_.load(std::memory_order_acquire); }
    void store(T value) { value_.store(value, std::memory_order_release); }

private:
    std::atomic<T> value_;
};

class CImageFile {
public:
    CImageFile() = default;
    CImageFile(const CImageFile&) = default;
    CImageFile& operator=(const CImageFile&) = default;
    CImageFile(CImageFile&&) = default;
    CImageFile& operator=(CImageFile&&) = default;
    virtual ~CImageFile() = default;

    // Called by the scan for each hit. foundIn starts with inputDirectory, so the
    // relative path is what follows its first occurrence in the full path.
    void setPaths(const std::string& inputDirectory, const std::string& name,
                  const std::string& foundIn);

    std::string fullPath;
    std::string fileName;
    std::string relativePath;  // begins with '/' unless the input directory ends with one
    int listIndex = 0;
    SharedField<int> width;  // from the JPEG header; 0 until analysed
    SharedField<int> height;
    SharedField<int> orientation{1};  // EXIF orientation from the header, 1..8
    int newWidth = 0;
    int newHeight = 0;
    SharedField<bool> analysed;  // raised after width and height are stored
};
