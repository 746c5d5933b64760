# The plug-in's identity, shared by the VST3 and CLAP modules.
set(VSR_PRODUCT_NAME   "Velmor Shaver Ryn Demo")
set(VSR_COMPANY_NAME   "Velmor Audio")
set(VSR_VERSION        "0.9.0")
set(VSR_MANUFACTURER_CODE Vlmr)
set(VSR_PLUGIN_CODE       VsRd)
set(VSR_VST3_CATEGORIES   Fx)
set(VSR_CLAP_ID        "com.velmoraudio.velmor-shaver-ryn-demo")
set(VSR_CLAP_FEATURES  "audio-effect" "distortion" "limiter" "mixing" "mastering" "stereo")
