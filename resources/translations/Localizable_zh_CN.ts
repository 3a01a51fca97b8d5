<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Localizable</name>
    <message>
        <source>APP</source>
        <translation>Parlance 翻译</translation>
    </message>
    <message>
        <source>Google</source>
        <translation>谷歌</translation>
    </message>
    <message>
        <source>Bing</source>
        <translation>必应</translation>
    </message>
    <message>
        <source>Baidu</source>
        <translation>百度</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Translator</source>
        <translation>翻译</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Select Language</source>
        <translation>选择语言</translation>
    </message>
    <message>
        <source>Set Fonts</source>
        <translation>设置字体</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>小</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Big</source>
        <translation>大</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>Fail</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>text too long</source>
        <translation>文本太长</translation>
    </message>
    <message>
        <source>Translator Now ...</source>
        <translation>正在翻译...</translation>
    </message>
    <message>
        <source>Rate us and thank you very much!</source>
        <translation>请给我们评分，非常感谢！</translation>
    </message>
    <message>
        <source>Please rate us and thank you very much!</source>
        <translation>请为我们评分，非常感谢！</translation>
    </message>
    <message>
        <source>Fail To Send Email, Maybe you have not setted the Email Account</source>
        <translation>邮件发送失败，您可能还没有设置邮件账户</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>绿色</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>灰色</translation>
    </message>
    <message>
        <source>Magenta</source>
        <translation>品红色</translation>
    </message>
    <message>
        <source>Brown</source>
        <translation>棕色</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>No program on this computer opens web links, so the post could not be opened. Set a default web browser, then tap Post again.</source>
        <translation>这台电脑上没有可以打开网页链接的程序，因此无法打开这条分享。请设置一个默认网页浏览器，然后再点一次“发送”。</translation>
    </message>
    <message>
        <source>Share With</source>
        <translation>分享到</translation>
    </message>
    <message>
        <source>Facebook</source>
        <translation>Facebook</translation>
    </message>
    <message>
        <source>MMS</source>
        <translation>短信</translation>
    </message>
    <message>
        <source>Twitter</source>
        <translation>Twitter</translation>
    </message>
    <message>
        <source>Sina Weibo</source>
        <translation>新浪微博</translation>
    </message>
    <message>
        <source>Tencent Weibo</source>
        <translation>腾讯微博</translation>
    </message>
    <message>
        <source>Please Login Facebook first: Setting -&gt; Facebook</source>
        <translation>请先登录 Facebook：设置 -&gt; Facebook</translation>
    </message>
    <message>
        <source>Please Login Twitter first: Setting -&gt; Twitter</source>
        <translation>请先登录 Twitter：设置 -&gt; Twitter</translation>
    </message>
    <message>
        <source>Please Login Sina Weibo first: Setting -&gt; Sina Weibo</source>
        <translation>请先登录新浪微博：设置 -&gt; 新浪微博</translation>
    </message>
    <message>
        <source>Please Login Tencent Weibo first: Setting -&gt; Tencent Weibo</source>
        <translation>请先登录腾讯微博：设置 -&gt; 腾讯微博</translation>
    </message>
    <message>
        <source>Try the great app to do Translator</source>
        <translation>试试这款很棒的翻译应用</translation>
    </message>
    <message>
        <source>Try the great APP to do Translator</source>
        <translation>推荐一款很棒的翻译应用</translation>
    </message>
    <message>
        <source>Want To Send Message?</source>
        <translation>要发送短信吗？</translation>
    </message>
    <message>
        <source>Contents have been copied into clipboard. You can open Message app and PASTE them to text inputbox to send them</source>
        <translation>内容已复制到剪贴板。您可以打开短信应用，将其粘贴到输入框中发送</translation>
    </message>
    <message>
        <source>Open Message App</source>
        <translation>打开短信应用</translation>
    </message>
    <message>
        <source>Post</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>App Setting</source>
        <translation>应用设置</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Current Background:</source>
        <translation>当前背景：</translation>
    </message>
    <message>
        <source>OCR CountDown(Second):</source>
        <translation>拍照倒计时（秒）：</translation>
    </message>
    <message>
        <source>Tell Friend</source>
        <translation>告诉朋友</translation>
    </message>
    <message>
        <source>Contact US</source>
        <translation>联系我们</translation>
    </message>
    <message>
        <source>Rate Me</source>
        <translation>给我评分</translation>
    </message>
    <message>
        <source>Select OCR CountDown Seconds</source>
        <translation>选择拍照倒计时秒数</translation>
    </message>
    <message>
        <source>Current Tanslator Engine DO NOT support selected languages</source>
        <translation>当前翻译引擎不支持所选语言</translation>
    </message>
    <message>
        <source>Please DO NOT use baidu to translate too many words everyday</source>
        <translation>请不要每天用百度翻译太多文字</translation>
    </message>
    <message>
        <source>Mark Successfully</source>
        <translation>收藏成功</translation>
    </message>
    <message>
        <source>Texts have been copied into clipboard.</source>
        <translation>文本已复制到剪贴板。</translation>
    </message>
    <message>
        <source>No engine could translate the text.</source>
        <translation>没有引擎能翻译此文本。</translation>
    </message>
    <message>
        <source>%1: the connection to %2 failed. Check the network connection.</source>
        <translation>%1：与 %2 的连接失败。请检查网络连接。</translation>
    </message>
    <message>
        <source>%1: the host %2 was not found. Check the network connection.</source>
        <translation>%1：找不到主机 %2。请检查网络连接。</translation>
    </message>
    <message>
        <source>%1: %2 refused the connection.</source>
        <translation>%1：%2 拒绝了连接。</translation>
    </message>
    <message>
        <source>%1: %2 did not answer in time.</source>
        <translation>%1：%2 未能及时响应。</translation>
    </message>
    <message>
        <source>%1: the reply was longer than %2 bytes (the setting MaxReplyBytes).</source>
        <translation>%1：回复超过了 %2 字节（设置项 MaxReplyBytes）。</translation>
    </message>
    <message>
        <source>%1: the service refused the request.</source>
        <translation>%1：翻译服务拒绝了请求。</translation>
    </message>
    <message>
        <source>%1: the setting %2 is empty. Set it in %3.</source>
        <translation>%1：设置项 %2 为空。请在 %3 中设置。</translation>
    </message>
    <message>
        <source>%1: the setting %2 would send the account over plain http. Set an https address in %3.</source>
        <translation>%1：设置项 %2 会经明文 http 发送账号。请在 %3 中设置 https 地址。</translation>
    </message>
    <message>
        <source>Engine</source>
        <translation>翻译引擎</translation>
    </message>
    <message>
        <source>Source text</source>
        <translation>原文</translation>
    </message>
    <message>
        <source>Result text</source>
        <translation>译文</translation>
    </message>
    <message>
        <source>Voice input</source>
        <translation>语音输入</translation>
    </message>
    <message>
        <source>Photo translation</source>
        <translation>拍照翻译</translation>
    </message>
    <message>
        <source>Translate</source>
        <translation>翻译</translation>
    </message>
    <message>
        <source>Source language</source>
        <translation>源语言</translation>
    </message>
    <message>
        <source>Target language</source>
        <translation>目标语言</translation>
    </message>
    <message>
        <source>Swap languages</source>
        <translation>交换语言</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>朗读</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>字体大小</translation>
    </message>
    <message>
        <source>Marks</source>
        <translation>收藏夹</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史记录</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>分享</translation>
    </message>
    <message>
        <source>Language picker</source>
        <translation>语言选择器</translation>
    </message>
    <message>
        <source>Source language wheel</source>
        <translation>源语言滚轮</translation>
    </message>
    <message>
        <source>Target language wheel</source>
        <translation>目标语言滚轮</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>zh-CHS</source>
        <translation>中文（简体）</translation>
    </message>
    <message>
        <source>zh-CHT</source>
        <translation>中文（繁体）</translation>
    </message>
    <message>
        <source>yue</source>
        <translation>粤语</translation>
    </message>
    <message>
        <source>en</source>
        <translation>英语</translation>
    </message>
    <message>
        <source>fr</source>
        <translation>法语</translation>
    </message>
    <message>
        <source>de</source>
        <translation>德语</translation>
    </message>
    <message>
        <source>ko</source>
        <translation>韩语</translation>
    </message>
    <message>
        <source>ja</source>
        <translation>日语</translation>
    </message>
    <message>
        <source>ru</source>
        <translation>俄语</translation>
    </message>
    <message>
        <source>es</source>
        <translation>西班牙语</translation>
    </message>
    <message>
        <source>th</source>
        <translation>泰语</translation>
    </message>
    <message>
        <source>ar</source>
        <translation>阿拉伯语</translation>
    </message>
    <message>
        <source>pt</source>
        <translation>葡萄牙语</translation>
    </message>
    <message>
        <source>it</source>
        <translation>意大利语</translation>
    </message>
    <message>
        <source>bg</source>
        <translation>保加利亚语</translation>
    </message>
    <message>
        <source>ca</source>
        <translation>加泰罗尼亚语</translation>
    </message>
    <message>
        <source>cs</source>
        <translation>捷克语</translation>
    </message>
    <message>
        <source>da</source>
        <translation>丹麦语</translation>
    </message>
    <message>
        <source>nl</source>
        <translation>荷兰语</translation>
    </message>
    <message>
        <source>et</source>
        <translation>爱沙尼亚语</translation>
    </message>
    <message>
        <source>fi</source>
        <translation>芬兰语</translation>
    </message>
    <message>
        <source>el</source>
        <translation>希腊语</translation>
    </message>
    <message>
        <source>he</source>
        <translation>希伯来语</translation>
    </message>
    <message>
        <source>hi</source>
        <translation>印地语</translation>
    </message>
    <message>
        <source>hu</source>
        <translation>匈牙利语</translation>
    </message>
    <message>
        <source>id</source>
        <translation>印度尼西亚语</translation>
    </message>
    <message>
        <source>tlh</source>
        <translation>克林贡语</translation>
    </message>
    <message>
        <source>lv</source>
        <translation>拉脱维亚语</translation>
    </message>
    <message>
        <source>lt</source>
        <translation>立陶宛语</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>马来语</translation>
    </message>
    <message>
        <source>mt</source>
        <translation>马耳他语</translation>
    </message>
    <message>
        <source>no</source>
        <translation>挪威语</translation>
    </message>
    <message>
        <source>fa</source>
        <translation>波斯语</translation>
    </message>
    <message>
        <source>ro</source>
        <translation>罗马尼亚语</translation>
    </message>
    <message>
        <source>sk</source>
        <translation>斯洛伐克语</translation>
    </message>
    <message>
        <source>sl</source>
        <translation>斯洛文尼亚语</translation>
    </message>
    <message>
        <source>sv</source>
        <translation>瑞典语</translation>
    </message>
    <message>
        <source>tr</source>
        <translation>土耳其语</translation>
    </message>
    <message>
        <source>uk</source>
        <translation>乌克兰语</translation>
    </message>
    <message>
        <source>vi</source>
        <translation>越南语</translation>
    </message>
    <message>
        <source>cy</source>
        <translation>威尔士语</translation>
    </message>
    <message>
        <source>History List</source>
        <translation>历史记录</translation>
    </message>
    <message>
        <source>Mark List</source>
        <translation>收藏列表</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Are you ready to clear all the records</source>
        <translation>确定要清除所有记录吗</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Export failed</source>
        <translation>导出失败</translation>
    </message>
    <message>
        <source>%1 could not be written: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>1. Connect your device to USB, open iTunes.
 2. Select Your Device =&gt; Apps =&gt; File Sharing =&gt; Parlance.
 3. Click 'Sharing Files - NOT RENAME or DELETE' and save to computer.
 4. Cautions: DO NOT RENAME or DELETE 'Sharing Files - NOT RENAME or DELETE' in iTunes, otherwise we will fail to share files with computer</source>
        <translation>1. 导出的文件在本机的这个文件夹里：
 %1
 2. 在文件管理器中打开该文件夹，把文件复制到你自己的位置。
 3. 请在离开本页面之前复制：返回后文件夹会被清空。
 4. 不要重命名或删除该文件夹本身，否则下次导出将无法共享</translation>
    </message>
    <message>
        <source>Daily Sentence</source>
        <translation>每日一句</translation>
    </message>
    <message>
        <source>Not saved</source>
        <translation>无法保存</translation>
    </message>
    <message>
        <source>History and settings are in use by another program. Nothing will be kept until it is closed.</source>
        <translation>历史记录和设置正被另一个程序使用。在该程序关闭之前，所做的一切都不会被保存。</translation>
    </message>
    <message>
        <source>The lock file cannot be used (%1). So that two copies of Parlance never write the same history, nothing will be kept in this session. Remove or repair the file and start Parlance again.</source>
        <translation>锁文件无法使用（%1）。为避免两个 Parlance 同时写入同一份历史记录，本次运行不会保存任何内容。请删除或修复该文件，然后重新启动 Parlance。</translation>
    </message>
    <message>
        <source>History and settings cannot be written. Nothing will be kept until they can.</source>
        <translation>历史记录和设置无法写入。在恢复写入之前，所做的一切都不会被保存。</translation>
    </message>
    <message>
        <source>Some changes could not be written and will be lost when the app closes. Close the window again to quit.</source>
        <translation>有些更改无法写入，应用关闭后将会丢失。再次关闭窗口即可退出。</translation>
    </message>
    <message>
        <source>TranscriptionApiKey is sent only over https or to this machine. Set TranscriptionHost to an https:// address in %1, or the environment variable %2.</source>
        <translation>TranscriptionApiKey 只通过 https 或发送到本机。请在 %1 中把 TranscriptionHost 设为 https:// 地址，或设置环境变量 %2。</translation>
    </message>
    <message>
        <source>History damaged</source>
        <translation>历史记录已损坏</translation>
    </message>
    <message>
        <source>The saved history was damaged. %1 of %2 records were recovered.</source>
        <translation>保存的历史记录已损坏。已恢复 %2 条记录中的 %1 条。</translation>
    </message>
    <message>
        <source>Some saved records could not be read. The history will be checked and what can be read recovered at the next start.</source>
        <translation>部分保存的记录无法读取。下次启动时将检查历史记录，并恢复能读取的部分。</translation>
    </message>
    <message>
        <source>The saved history was damaged. %1 records were recovered; how many it held is not known.</source>
        <translation>保存的历史记录已损坏。已恢复 %1 条记录；原有记录数未知。</translation>
    </message>
    <message>
        <source>Baidu Engine</source>
        <translation>百度引擎</translation>
    </message>
    <message>
        <source>Bing Engine</source>
        <translation>必应引擎</translation>
    </message>
    <message>
        <source>Google Engine</source>
        <translation>谷歌引擎</translation>
    </message>
    <message>
        <source>OCR Mode: </source>
        <translation>识别模式：</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>快速</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>标准</translation>
    </message>
    <message>
        <source>Accurate</source>
        <translation>精确</translation>
    </message>
    <message>
        <source>Select OCR Mode</source>
        <translation>选择识别模式</translation>
    </message>
    <message>
        <source>CountDown(Seconds)</source>
        <translation>倒计时（秒）</translation>
    </message>
    <message>
        <source>OCR Recognizing Now ...</source>
        <translation>正在识别文字...</translation>
    </message>
    <message>
        <source>Recognized text</source>
        <translation>识别结果</translation>
    </message>
    <message>
        <source>Translation</source>
        <translation>译文</translation>
    </message>
    <message>
        <source>Listening</source>
        <translation>正在聆听</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>正在录音</translation>
    </message>
    <message>
        <source>Speak now</source>
        <translation>请说话</translation>
    </message>
    <message>
        <source>Recognising</source>
        <translation>正在识别</translation>
    </message>
    <message>
        <source>Not recognised</source>
        <translation>未能识别</translation>
    </message>
    <message>
        <source>Recognising…</source>
        <translation>正在识别…</translation>
    </message>
    <message>
        <source>Nothing was heard.</source>
        <translation>没有听到声音。</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>已取消。</translation>
    </message>
    <message>
        <source>Already listening.</source>
        <translation>已在聆听中。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Sound level</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>No speech recogniser is set up. Set TranscriptionHost to a transcription server in %1, or the environment variable %2.</source>
        <translation>尚未设置语音识别服务。请在 %1 中将 TranscriptionHost 设为一个语音转写服务器，或设置环境变量 %2。</translation>
    </message>
    <message>
        <source>No Camera</source>
        <translation>没有摄像头</translation>
    </message>
    <message>
        <source>No camera is available. Connect a camera, or set CameraStandInFolder in %1 to a folder of pictures.</source>
        <translation>没有可用的摄像头。请连接摄像头，或在 %1 中将 CameraStandInFolder 设为一个图片文件夹。</translation>
    </message>
    <message>
        <source>The folder that CameraStandInFolder names holds no pictures: %1</source>
        <translation>CameraStandInFolder 所指的文件夹中没有图片：%1</translation>
    </message>
</context>
</TS>
