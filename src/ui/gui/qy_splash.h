// QySplash: the start-up picture: a borderless top-most window centred on
// the screen that fades in, stays for its display time and fades out on
// its own, or at once on a key or click. The picture is the named image
// file, else an image named after the program beside it, else the
// program's resource of that name; a "<name>Mask<ext>" image beside the
// program cuts the window's shape.
#pragma once
#include <QImage>
#include <QWidget>

#include <string>

class QySplash : public QWidget {
 public:
  static constexpr int kShowTimer = 2, kFadeTimer = 1;
  static constexpr int kFirstTick = 20, kFadeTick = 30, kFadeNowTick = 10, kFadeStep = 10;

  QySplash();
  ~QySplash() override;
  // Finds the picture, places and shows the window; non-zero when the window
  // was made (also when no picture was found: then nothing shows and the
  // display time still closes it).
  virtual int ShowSplash(int displayMs, const std::u16string& imageName, const std::u16string& caption, int tag);

  const QImage& Picture() const { return picture_; }
  const QImage& Mask() const { return mask_; }
  const std::u16string& PicturePath() const { return picturePath_; }
  int Opacity() const { return opacity_; }
  int Tag() const { return tag_; }
  int DisplayTime() const { return displayMs_; }
  // The timer that runs, and its period (0 when none).
  int TimerPeriod(int timer) const;
  // Starts the fade-out at once, as a key or click does.
  void StartFadeOut() { StartTimer(kFadeTimer, kFadeNowTick); }
  // A tick of timer 1 (fading out) or 2 (fading in).
  void OnTimer(int timer);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void StartTimer(int timer, int period);
  void StopTimer(int timer);
  // The picture of a path through the image readers, or a null image.
  static QImage LoadPicture(const std::u16string& path);
  void FindPicture(const std::u16string& imageName);

  int tag_ = 0;
  QImage picture_, mask_;
  std::u16string picturePath_;
  int displayMs_ = 0;
  int opacity_ = 100;
  int timerIds_[3] = {0, 0, 0};
  int periods_[3] = {0, 0, 0};
};
