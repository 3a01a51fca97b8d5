-- Content of the bundled daily-sentence database (dialysentence.db).
-- The build runs this file inside one transaction on a fresh database, so it holds no
-- BEGIN/COMMIT of its own and must end with a complete statement.
-- The browser lists categories, groups and sentences in row order, with no ORDER BY: insert
-- every row in the order it is to be shown. A group may not be named "key" (the group record
-- uses that word as a key of its own), and no text may be NULL.
-- Group ids are the category id times 100 plus the group's position, for readability only.

CREATE TABLE Title (
    titleid INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    detailinfo TEXT NOT NULL
);

CREATE TABLE SubTitle (
    subtitleid INTEGER PRIMARY KEY,
    titleid INTEGER NOT NULL REFERENCES Title,
    name TEXT NOT NULL
);

CREATE TABLE Sentence (
    sentenceid INTEGER PRIMARY KEY,
    subtitleid INTEGER NOT NULL REFERENCES SubTitle,
    ens TEXT NOT NULL,
    cns TEXT NOT NULL
);

CREATE INDEX SubTitleByTitle ON SubTitle (titleid);
CREATE INDEX SentenceBySubTitle ON Sentence (subtitleid);

INSERT INTO Title (titleid, name, detailinfo) VALUES
    (1, 'Greetings and Small Talk', 'Saying hello, introducing yourself and keeping a conversation going.'),
    (2, 'Travel', 'Getting around by plane, train, bus and taxi, and finding your way.'),
    (3, 'At the Hotel', 'Booking a room, checking in and out, and asking the front desk for help.'),
    (4, 'Dining Out', 'Booking a table, ordering food and paying the bill.'),
    (5, 'Shopping', 'Finding what you want, trying things on, bargaining and returns.'),
    (6, 'Work and Office', 'Meetings, emails, phone calls and everyday talk with colleagues.'),
    (7, 'Health', 'Seeing a doctor, describing symptoms and buying medicine.'),
    (8, 'Weather', 'Talking about the weather, the seasons and the forecast.');

-- Greetings and Small Talk

INSERT INTO SubTitle (subtitleid, titleid, name) VALUES
    (101, 1, 'Meeting People'),
    (102, 1, 'Catching Up'),
    (103, 1, 'Small Talk'),
    (104, 1, 'Saying Goodbye');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (101, 'Hi, I''m Tom. Nice to meet you.', '你好，我是汤姆。很高兴认识你。'),
    (101, 'Have we met before? You look familiar.', '我们以前见过吗？你看着很面熟。'),
    (101, 'Where are you from?', '你是哪里人？'),
    (101, 'I grew up in a small town near the coast.', '我在海边的一个小镇长大。'),
    (101, 'Let me introduce you to my colleague, Anna.', '我来给你介绍一下我的同事安娜。'),
    (101, 'What do you do for a living?', '你是做什么工作的？'),
    (101, 'Sorry, I didn''t catch your name.', '不好意思，我没听清你叫什么名字。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (102, 'Long time no see! How have you been?', '好久不见！你最近怎么样？'),
    (102, 'Not bad, just busy with work.', '还行，就是工作比较忙。'),
    (102, 'What have you been up to lately?', '你最近在忙些什么？'),
    (102, 'You haven''t changed a bit.', '你一点儿都没变。'),
    (102, 'How''s your family doing?', '你家里人都好吗？'),
    (102, 'We should get together more often.', '我们应该常聚聚。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (103, 'Lovely day, isn''t it?', '今天天气真不错，是吧？'),
    (103, 'Did you have a good weekend?', '周末过得怎么样？'),
    (103, 'Have you seen any good movies recently?', '最近看了什么好电影吗？'),
    (103, 'I''ve been really into cooking lately.', '我最近迷上了做饭。'),
    (103, 'How do you usually spend your free time?', '你平时有空都做些什么？'),
    (103, 'That sounds like a lot of fun.', '听起来很有意思。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (104, 'It was great talking to you.', '跟你聊天真开心。'),
    (104, 'I''d better get going.', '我得走了。'),
    (104, 'Let''s keep in touch.', '我们保持联系吧。'),
    (104, 'Say hi to your parents for me.', '替我向你父母问好。'),
    (104, 'See you next week.', '下周见。'),
    (104, 'Take care and get home safe.', '保重，回家路上注意安全。'),
    (104, 'Thanks for having me.', '谢谢你的款待。');

-- Travel

INSERT INTO SubTitle (subtitleid, titleid, name) VALUES
    (201, 2, 'At the Airport'),
    (202, 2, 'Trains and Buses'),
    (203, 2, 'Taking a Taxi'),
    (204, 2, 'Asking for Directions');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (201, 'I''d like a window seat, please.', '我想要一个靠窗的座位。'),
    (201, 'How many bags can I check in?', '我可以托运几件行李？'),
    (201, 'My flight has been delayed by two hours.', '我的航班延误了两个小时。'),
    (201, 'Excuse me, where is Gate 23?', '请问23号登机口在哪里？'),
    (201, 'Can I take this bag on the plane with me?', '这个包可以随身带上飞机吗？'),
    (201, 'I''m here on vacation for ten days.', '我是来度假的，待十天。'),
    (201, 'My suitcase never came out. Where do I report it?', '我的行李箱一直没出来，请问该去哪里登记？');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (202, 'A round-trip ticket to Shanghai, please.', '请给我一张去上海的往返票。'),
    (202, 'Which platform does the train leave from?', '这趟火车从几号站台发车？'),
    (202, 'Does this bus go to the city center?', '这趟公交车到市中心吗？'),
    (202, 'How often do the buses run?', '公交车多长时间一班？'),
    (202, 'Could you tell me when we get to my stop?', '到站的时候能提醒我一下吗？'),
    (202, 'Is this seat taken?', '这个座位有人吗？'),
    (202, 'I missed the last train.', '我错过了末班车。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (203, 'Could you call a taxi for me?', '你能帮我叫辆出租车吗？'),
    (203, 'Please take me to this address.', '请送我到这个地址。'),
    (203, 'How long will it take to get there?', '到那儿要多长时间？'),
    (203, 'Could you turn on the meter, please?', '麻烦您打表。'),
    (203, 'Please pull over here.', '请在这儿靠边停车。'),
    (203, 'Can I pay by card?', '可以刷卡吗？'),
    (203, 'Keep the change.', '不用找了。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (204, 'Excuse me, how do I get to the subway station?', '请问，地铁站怎么走？'),
    (204, 'Is it within walking distance?', '走路能到吗？'),
    (204, 'Go straight and turn left at the second traffic light.', '一直往前走，到第二个红绿灯左转。'),
    (204, 'It''s right across from the bank.', '就在银行对面。'),
    (204, 'I think I''m lost. Can you show me on the map?', '我好像迷路了，你能在地图上指给我看吗？'),
    (204, 'How far is the museum from here?', '博物馆离这儿有多远？');

-- At the Hotel

INSERT INTO SubTitle (subtitleid, titleid, name) VALUES
    (301, 3, 'Booking a Room'),
    (302, 3, 'Checking In and Out'),
    (303, 3, 'Room Service and Problems');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (301, 'Do you have any rooms available this Friday?', '这周五还有空房吗？'),
    (301, 'I''d like to book a double room for three nights.', '我想订一间双人房，住三晚。'),
    (301, 'How much is it per night?', '一晚多少钱？'),
    (301, 'Does the price include breakfast?', '房费含早餐吗？'),
    (301, 'Do you have a room with a sea view?', '有海景房吗？'),
    (301, 'I''d like to cancel my reservation.', '我想取消预订。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (302, 'I have a reservation under the name Li Ming.', '我有预订，名字是李明。'),
    (302, 'Could I check in early?', '我可以提前入住吗？'),
    (302, 'What time is check-out?', '几点退房？'),
    (302, 'Could you keep my luggage until this afternoon?', '能帮我把行李寄存到下午吗？'),
    (302, 'I''d like to check out, please.', '我要退房。'),
    (302, 'There''s a charge on my bill that I don''t understand.', '账单上有一笔费用我不太明白。'),
    (302, 'Could I have a receipt, please?', '可以给我一张收据吗？');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (303, 'The air conditioning in my room isn''t working.', '我房间的空调坏了。'),
    (303, 'Could I have some extra towels?', '能再给我几条毛巾吗？'),
    (303, 'What''s the Wi-Fi password?', '无线网密码是多少？'),
    (303, 'Could I get a wake-up call at seven tomorrow?', '明天早上七点能打电话叫醒我吗？'),
    (303, 'The room next door is really noisy.', '隔壁房间太吵了。'),
    (303, 'I left my key card in the room.', '我把房卡忘在房间里了。'),
    (303, 'Could I move to a quieter room?', '能给我换一间安静点的房间吗？');

-- Dining Out

INSERT INTO SubTitle (subtitleid, titleid, name) VALUES
    (401, 4, 'Reservations'),
    (402, 4, 'Ordering'),
    (403, 4, 'During the Meal'),
    (404, 4, 'Paying the Bill');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (401, 'I''d like to book a table for four at seven tonight.', '我想订今晚七点四个人的位子。'),
    (401, 'Do you have a table by the window?', '有靠窗的位子吗？'),
    (401, 'We don''t have a reservation. How long is the wait?', '我们没有预订，要等多久？'),
    (401, 'Could we sit outside?', '我们可以坐外面吗？'),
    (401, 'There are six of us.', '我们一共六个人。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (402, 'Could we see the menu, please?', '麻烦拿一下菜单。'),
    (402, 'What do you recommend?', '你们有什么推荐的？'),
    (402, 'What''s today''s special?', '今天的特色菜是什么？'),
    (402, 'I''m allergic to peanuts.', '我对花生过敏。'),
    (402, 'Not too spicy, please.', '请不要做得太辣。'),
    (402, 'I''ll have the same.', '我也要一样的。'),
    (402, 'We''re ready to order.', '我们可以点菜了。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (403, 'This is delicious!', '这个真好吃！'),
    (403, 'Excuse me, this isn''t what I ordered.', '不好意思，这不是我点的菜。'),
    (403, 'My soup is cold.', '我的汤凉了。'),
    (403, 'Could we have another pair of chopsticks?', '能再给我们一双筷子吗？'),
    (403, 'Could we get some more water?', '能再给我们加点水吗？'),
    (403, 'Go ahead and start, don''t wait for me.', '你们先吃吧，别等我了。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (404, 'Could we have the bill, please?', '麻烦给我们结一下账。'),
    (404, 'Let''s split the bill.', '我们AA制吧。'),
    (404, 'It''s on me tonight.', '今晚我请客。'),
    (404, 'Is the service charge included?', '包含服务费吗？'),
    (404, 'I think there''s a mistake on the bill.', '账单好像算错了。'),
    (404, 'Can I pay with my phone?', '可以用手机支付吗？'),
    (404, 'Could you pack up the leftovers for us?', '剩下的能帮我们打包吗？');

-- Shopping

INSERT INTO SubTitle (subtitleid, titleid, name) VALUES
    (501, 5, 'Browsing'),
    (502, 5, 'Clothes and Sizes'),
    (503, 5, 'Prices and Paying'),
    (504, 5, 'Returns and Exchanges');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (501, 'I''m just looking, thanks.', '我随便看看，谢谢。'),
    (501, 'Do you have this in another color?', '这个有别的颜色吗？'),
    (501, 'Excuse me, where are the shoes?', '请问卖鞋的在哪儿？'),
    (501, 'Is this on sale?', '这个打折吗？'),
    (501, 'Do you have anything cheaper?', '有便宜一点的吗？'),
    (501, 'What time do you close today?', '你们今天几点关门？');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (502, 'Can I try this on?', '我可以试穿一下吗？'),
    (502, 'Where are the fitting rooms?', '试衣间在哪儿？'),
    (502, 'Do you have this in a medium?', '这个有中号的吗？'),
    (502, 'It''s a little too tight.', '有点儿紧。'),
    (502, 'Do you have it one size up?', '有大一号的吗？'),
    (502, 'It fits perfectly.', '大小正合适。'),
    (502, 'I''ll take it.', '就要这件了。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (503, 'How much is this?', '这个多少钱？'),
    (503, 'That''s too expensive. Can you give me a discount?', '太贵了，能便宜点吗？'),
    (503, 'Can you make it cheaper if I buy two?', '买两件能便宜点吗？'),
    (503, 'Do you take credit cards?', '能刷信用卡吗？'),
    (503, 'Could you gift-wrap it? It''s a present.', '能帮我包装一下吗？是送人的。'),
    (503, 'Could I have a bag, please?', '能给我一个袋子吗？');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (504, 'I''d like to return this.', '这个我想退货。'),
    (504, 'Can I exchange it for a different size?', '可以换个尺码吗？'),
    (504, 'It was already broken when I opened the box.', '我打开盒子的时候它就已经坏了。'),
    (504, 'Here''s my receipt.', '这是我的购物小票。'),
    (504, 'Can I get a refund?', '可以退款吗？'),
    (504, 'How long is the warranty?', '保修期多长？');

-- Work and Office

INSERT INTO SubTitle (subtitleid, titleid, name) VALUES
    (601, 6, 'Meetings'),
    (602, 6, 'Phone and Email'),
    (603, 6, 'Deadlines and Tasks'),
    (604, 6, 'With Colleagues');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (601, 'Let''s get started.', '我们开始吧。'),
    (601, 'Could you go over that part again?', '你能把刚才那部分再讲一遍吗？'),
    (601, 'I''d like to add something.', '我想补充一点。'),
    (601, 'Let''s come back to this later.', '这个我们稍后再讨论。'),
    (601, 'Can we move the meeting to Thursday?', '会议可以改到周四吗？'),
    (601, 'Who''s taking notes today?', '今天谁做会议记录？'),
    (601, 'Let''s wrap it up here for today.', '今天就先到这儿吧。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (602, 'May I ask who''s calling?', '请问您是哪位？'),
    (602, 'She''s in a meeting right now. Can I take a message?', '她正在开会，需要我帮您留言吗？'),
    (602, 'I''ll call you back in ten minutes.', '我十分钟后给你回电话。'),
    (602, 'I''ll email you the details.', '我把具体情况用邮件发给你。'),
    (602, 'Please see the attached file.', '请查收附件。'),
    (602, 'Sorry for the late reply.', '抱歉回复晚了。'),
    (602, 'Could you copy me on that email?', '那封邮件能抄送给我吗？');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (603, 'When is this due?', '这个什么时候截止？'),
    (603, 'I''m afraid I need a bit more time.', '恐怕我还需要一点时间。'),
    (603, 'I''ll have it done by Friday.', '我周五前能做完。'),
    (603, 'Could you give me a hand with this report?', '这份报告你能帮我一下吗？'),
    (603, 'I''m swamped this week.', '我这周忙得不可开交。'),
    (603, 'Let me know if anything comes up.', '有什么情况随时跟我说。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (604, 'Do you want to grab lunch together?', '要不要一起去吃午饭？'),
    (604, 'Congratulations on your promotion!', '恭喜你升职了！'),
    (604, 'I''m working from home tomorrow.', '我明天在家办公。'),
    (604, 'I''m taking Monday off.', '我周一请一天假。'),
    (604, 'Thanks for covering for me yesterday.', '谢谢你昨天替我顶班。'),
    (604, 'Have a good weekend!', '周末愉快！');

-- Health

INSERT INTO SubTitle (subtitleid, titleid, name) VALUES
    (701, 7, 'Feeling Unwell'),
    (702, 7, 'At the Doctor''s'),
    (703, 7, 'At the Pharmacy'),
    (704, 7, 'Emergencies');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (701, 'I don''t feel very well.', '我不太舒服。'),
    (701, 'I have a headache.', '我头疼。'),
    (701, 'I think I''ve caught a cold.', '我好像感冒了。'),
    (701, 'I''ve had a fever since last night.', '我从昨晚开始发烧。'),
    (701, 'My stomach hurts.', '我肚子疼。'),
    (701, 'I feel dizzy.', '我头晕。'),
    (701, 'I couldn''t sleep at all last night.', '我昨晚一夜没睡着。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (702, 'I''d like to make an appointment to see a doctor.', '我想预约看医生。'),
    (702, 'How long have you had these symptoms?', '你有这些症状多久了？'),
    (702, 'Are you taking any medication?', '你现在在吃什么药吗？'),
    (702, 'I''m allergic to penicillin.', '我对青霉素过敏。'),
    (702, 'Do I need a blood test?', '我需要验血吗？'),
    (702, 'Is it serious?', '严重吗？'),
    (702, 'Get plenty of rest and drink lots of water.', '多休息，多喝水。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (703, 'Do I need a prescription for this?', '这个药需要处方吗？'),
    (703, 'How many times a day should I take it?', '一天吃几次？'),
    (703, 'Take two tablets after each meal.', '每次饭后吃两片。'),
    (703, 'Does it have any side effects?', '有副作用吗？'),
    (703, 'Do you have anything for a sore throat?', '有治嗓子疼的药吗？'),
    (703, 'Will this make me drowsy?', '吃了这个会犯困吗？');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (704, 'Call an ambulance!', '快叫救护车！'),
    (704, 'Help! Someone has fainted.', '救命！有人晕倒了。'),
    (704, 'Where''s the nearest hospital?', '最近的医院在哪里？'),
    (704, 'I''ve cut my finger badly.', '我的手指划了个很深的口子。'),
    (704, 'He''s having trouble breathing.', '他呼吸困难。'),
    (704, 'Is there a doctor here?', '这里有医生吗？');

-- Weather

INSERT INTO SubTitle (subtitleid, titleid, name) VALUES
    (801, 8, 'Today''s Weather'),
    (802, 8, 'The Forecast'),
    (803, 8, 'Seasons');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (801, 'What''s the weather like today?', '今天天气怎么样？'),
    (801, 'It''s really hot today.', '今天真热。'),
    (801, 'It''s freezing outside.', '外面冷死了。'),
    (801, 'It looks like it''s going to rain.', '看样子要下雨了。'),
    (801, 'It''s pouring!', '雨下得好大啊！'),
    (801, 'The wind is really strong today.', '今天风好大。'),
    (801, 'It''s a bit cloudy, but it''s not cold.', '天有点儿阴，不过不冷。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (802, 'What''s the forecast for tomorrow?', '明天的天气预报怎么说？'),
    (802, 'It''s supposed to snow this weekend.', '听说这周末要下雪。'),
    (802, 'The temperature will drop sharply tonight.', '今晚气温会骤降。'),
    (802, 'There''s a typhoon on the way.', '台风要来了。'),
    (802, 'Don''t forget to take an umbrella.', '别忘了带伞。'),
    (802, 'The air quality is poor today, so wear a mask.', '今天空气质量不好，出门戴上口罩吧。');

INSERT INTO Sentence (subtitleid, ens, cns) VALUES
    (803, 'Spring is my favorite season.', '春天是我最喜欢的季节。'),
    (803, 'Summers here are hot and humid.', '这里的夏天又热又潮湿。'),
    (803, 'The leaves turn red in autumn.', '一到秋天，树叶就红了。'),
    (803, 'It hardly ever snows here in winter.', '这里冬天几乎不下雪。'),
    (803, 'The rainy season usually starts in June.', '雨季一般从六月开始。'),
    (803, 'I really can''t stand the cold.', '我特别怕冷。');
